/// @file interface_declaration.cpp
/// @brief Interface lists, generic and port clauses, component declarations.
#include "syntax/interface_declaration.h"

#include <utility>
#include <vector>

#include "data/trim_capacity.h"
#include "syntax/association.h"
#include "syntax/end_names.h"
#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/nesting.h"
#include "syntax/object_declaration.h"
#include "syntax/separated_list.h"
#include "syntax/subprogram.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

// For callers that have not peeked themselves: it gives the end-of-tokens error when nothing is
// left, so the token is not dereferenced when null.
Diagnostic expected_here(const TokenStream& stream, std::initializer_list<Kind> kinds) {
  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();
  return kinds_error(stream.pos_after_previous(*token), kinds);
}

// Places the error on a token that may lie well behind the cursor, such as a class keyword or a
// mode that was consumed earlier in the element.
Diagnostic error_at(const ParsingContext& ctx, TokenId token, std::string message) {
  return Diagnostic(ctx.get_pos(token), std::move(message), ErrorCode::SyntaxError);
}

/// The class keywords at which recovery resumes: the classes each list allows.
bool is_recovery_class(InterfaceListKind list, Kind kind) {
  switch (list) {
    case InterfaceListKind::Port:
      return kind == Kind::Signal;
    case InterfaceListKind::Generic:
      return kind == Kind::Constant;
    case InterfaceListKind::Parameter:
      return kind == Kind::Signal || kind == Kind::Constant || kind == Kind::Variable;
  }
  // Reached only for a value outside the three enumerators; each case above returns.
  return false;
}

/// view v [of T] or view (v) [of T], after the ":" of an interface object.
ParseResult<ModeViewIndication> parse_mode_view_indication(ParsingContext& ctx) {
  // The parentheses alone decide the kind: "view v" is a record view, "view (v)" an array view.
  TokenStream& stream = ctx.stream;
  auto view = stream.expect_kind(Kind::View);
  if (!view) return make_err(std::move(view).error());
  ModeViewIndicationKind kind = ModeViewIndicationKind::Record;
  // Both branches below either fill the name or return an error, so dereferencing it at the end is
  // valid.
  std::optional<WithTokenSpan<Name>> name;
  if (stream.skip_if_kind(Kind::LeftPar)) {
    kind = ModeViewIndicationKind::Array;
    auto parsed = parse_name(ctx);
    if (!parsed) return make_err(std::move(parsed).error());
    name = std::move(parsed).value();
    if (auto right = stream.expect_kind(Kind::RightPar); !right) return make_err(std::move(right).error());
  } else {
    auto parsed = parse_name(ctx);
    if (!parsed) return make_err(std::move(parsed).error());
    name = std::move(parsed).value();
  }
  // The "of" token and the subtype go together: both are set or both are empty, since an "of"
  // without a readable subtype fails.
  std::optional<TokenId> of_token = stream.pop_if_kind(Kind::Of);
  std::optional<SubtypeIndication> subtype;
  if (of_token) {
    auto indication = parse_subtype_indication(ctx);
    if (!indication) return make_err(std::move(indication).error());
    subtype = std::move(indication).value();
  }
  return ModeViewIndication{
      *view, kind, std::move(*name), of_token, std::move(subtype), TokenSpan(*view, stream.get_last_token_id())};
}

/// An interface object declaration read into the list's fresh slot; the error when it fails.
std::optional<Diagnostic> read_interface_object(ParsingContext& ctx, InterfaceListKind list,
                                                InterfaceDeclaration& slot) {
  // Reads in source order: optional class, identifiers, colon, then either a view or mode,
  // subtype, "bus" and default value. The slot must be freshly constructed, because the code below
  // expects it to hold an object declaration with a simple mode. On an error it may be half
  // filled, and the caller has to drop it.
  TokenStream& stream = ctx.stream;
  const TokenId start = stream.get_current_token_id();
  // The declaration is built in the list's slot (a fresh one), its subtype read in place:
  // interface lists are long, and each move walks a subtype whole.
  std::optional<WithToken<ObjectClass>> written_class;
  // At most one class keyword is taken. Leaving written_class empty when there is none matters
  // later, where a written class is checked but a defaulted one is not.
  if (auto token = stream.pop_if_kind(Kind::Signal))
    written_class = with_token(ObjectClass::Signal, *token);
  else if (auto token = stream.pop_if_kind(Kind::Constant))
    written_class = with_token(ObjectClass::Constant, *token);
  else if (auto token = stream.pop_if_kind(Kind::Variable))
    written_class = with_token(ObjectClass::Variable, *token);

  std::vector<WithDecl<Ident>> idents;
  if (auto error = read_declared_identifiers(ctx, idents)) return error;
  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return std::move(colon).error();

  if (stream.next_kind_is(Kind::View)) {
    // A view-mode object records no class, and none is checked.
    auto view = parse_mode_view_indication(ctx);
    if (!view) return std::move(view).error();
    // This path replaces the slot's value as a whole instead of filling it in place, since the
    // default content is a simple mode and not a view.
    slot.value = InterfaceObjectDeclaration{list, std::move(idents), *colon, ModeIndication(std::move(view).value()),
                                            TokenSpan(start, stream.get_last_token_id())};
    return std::nullopt;
  }

  std::optional<WithToken<Mode>> mode;
  if (const Token* token = stream.peek()) {
    // A token that is no mode keyword is left in place, so in "a : integer" the subtype is read
    // from "integer" and mode stays empty.
    if (std::optional<Mode> m = mode_of(token->kind)) {
      mode = with_token(*m, stream.get_current_token_id());
      stream.skip();
    }
  }

  // The class follows from the list when it is not written. In a port list "a : in bit" is a
  // signal. In a parameter list "x : out integer" is a variable, while "x : in integer" and "x :
  // integer" are constants. In a generic list it is a constant.
  ObjectClass object_class = ObjectClass::Constant;
  if (written_class) {
    object_class = written_class->item;
  } else if (list == InterfaceListKind::Port) {
    object_class = ObjectClass::Signal;
  } else if (list == InterfaceListKind::Parameter && mode && mode->item != Mode::In) {
    object_class = ObjectClass::Variable;
  }

  // Both std::get calls throw if the slot holds another alternative, which is why a slot must not
  // be reused for a second element.
  InterfaceObjectDeclaration& object = std::get<InterfaceObjectDeclaration>(slot.value);
  SimpleModeIndication& simple = std::get<SimpleModeIndication>(object.mode.value);
  if (auto error = read_subtype_indication(ctx, simple.subtype_indication)) return error;
  simple.bus = stream.skip_if_kind(Kind::Bus);
  if (stream.skip_if_kind(Kind::ColonEq)) {
    // The node is allocated first and the expression read into it, so the finished tree stays
    // where it is.
    simple.expression = std::make_unique<WithTokenSpan<Expression>>();
    if (auto error = parse_expression_into(ctx, simple.expression->item, simple.expression->span)) return error;
  }

  // The class checks fire only for a written class: a missing one defaults to the allowed one.
  if (object_class == ObjectClass::Constant && mode && mode->item != Mode::In) {
    // Applies to defaulted constants as well: a generic "g : out integer" ends here. A parameter
    // with mode out and no class does not, because it was made a variable above.
    return error_at(ctx, mode->token, "Interface constant declaration may only have mode=in");
  }
  if (written_class && list == InterfaceListKind::Port && object_class != ObjectClass::Signal) {
    return error_at(ctx, written_class->token, "Port list only allows signal object class");
  }
  if (written_class && list == InterfaceListKind::Generic && object_class != ObjectClass::Constant) {
    return error_at(ctx, written_class->token, "Generic list only allows constant object class");
  }

  // The remaining fields are set only once the checks have passed. The identifiers are moved last,
  // as nothing needs them afterwards.
  simple.mode = mode;
  simple.class_ = object_class;
  object.list_type = list;
  object.idents = std::move(idents);
  object.colon_token = *colon;
  object.span = TokenSpan(start, stream.get_last_token_id());
  return std::nullopt;
}

// Takes no mode and no default. The subtype is read first, and the token behind it then shows
// whether the element carries parts that only a full file declaration may have.
ParseResult<InterfaceDeclaration> parse_interface_file(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto file = stream.expect_kind(Kind::File);
  if (!file) return make_err(std::move(file).error());
  auto idents = parse_identifier_list(ctx);
  if (!idents) return make_err(std::move(idents).error());
  // Noted before the identifiers are moved into the node, as both errors below are placed on it.
  // It relies on a successfully read list not being empty.
  const TokenId first_ident = idents->front().token;
  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return make_err(std::move(colon).error());
  auto subtype = parse_subtype_indication(ctx);
  if (!subtype) return make_err(std::move(subtype).error());
  // For "file f : text open read_mode" the "open" is only looked at, not consumed. The error makes
  // parse_interface_list drop the element and look for the next one from its start.
  if (stream.next_kind_is(Kind::Open)) {
    return make_err(error_at(ctx, first_ident, "interface_file_declaration may not have file open information"));
  }
  if (stream.next_kind_is(Kind::Is)) {
    return make_err(error_at(ctx, first_ident, "interface_file_declaration may not have file name"));
  }
  return InterfaceDeclaration(InterfaceFileDeclaration{collect_declared_identifiers(std::move(idents).value()), *colon,
                                                       std::move(subtype).value(),
                                                       TokenSpan(*file, stream.get_last_token_id())});
}

ParseResult<InterfaceDeclaration> parse_interface_subprogram(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  // No particular keyword is expected here, because the specification may open with "pure",
  // "impure", "function" or "procedure".
  const TokenId start = stream.get_current_token_id();
  auto specification = parse_subprogram_specification(ctx);
  if (!specification) return make_err(std::move(specification).error());
  // Three outcomes are possible: empty without "is", a box for "is <>", and a name for "is lib.f".
  // An "is" followed by anything else fails the element.
  std::optional<SubprogramDefault> default_;
  if (stream.skip_if_kind(Kind::Is)) {
    if (stream.skip_if_kind(Kind::BOX)) {
      default_ = SubprogramDefault(SubprogramDefault::Box{});
    } else if (stream.next_kind_is(Kind::Identifier)) {
      auto name = parse_selected_name(ctx);
      if (!name) return make_err(std::move(name).error());
      default_ = SubprogramDefault(std::move(name).value());
    } else {
      return make_err(expected_here(stream, {Kind::Identifier, Kind::BOX}));
    }
  }
  return InterfaceDeclaration(InterfaceSubprogramDeclaration{std::move(specification).value(), std::move(default_),
                                                             TokenSpan(start, stream.get_last_token_id())});
}

// Reads "package p is new lib.q generic map (...)". The generic map is mandatory in this form, and
// the declaration ends at its ")", leaving the separator for parse_interface_list.
ParseResult<InterfaceDeclaration> parse_interface_package(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto package = stream.expect_kind(Kind::Package);
  if (!package) return make_err(std::move(package).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  if (auto is = stream.expect_kind(Kind::Is); !is) return make_err(std::move(is).error());
  if (auto is_new = stream.expect_kind(Kind::New); !is_new) return make_err(std::move(is_new).error());
  auto name = parse_selected_name(ctx);
  if (!name) return make_err(std::move(name).error());
  // The token is kept because the span of the map starts at "generic", not at the parenthesis.
  auto generic = stream.expect_kind(Kind::Generic);
  if (!generic) return make_err(std::move(generic).error());
  if (auto map = stream.expect_kind(Kind::Map); !map) return make_err(std::move(map).error());
  auto left = stream.expect_kind(Kind::LeftPar);
  if (!left) return make_err(std::move(left).error());

  std::optional<InterfacePackageGenericMap> map;
  // Both branches below overwrite this start value before it is used for the two spans.
  TokenId right = 0;
  if (stream.next_kind_is(Kind::BOX) || stream.next_kind_is(Kind::Default)) {
    // Has to be asked before the skip; afterwards the cursor no longer stands on the token that
    // tells the box from "default".
    const bool box = stream.next_kind_is(Kind::BOX);
    stream.skip();
    map = box ? InterfacePackageGenericMap(InterfacePackageGenericMap::Box{})
              : InterfacePackageGenericMap(InterfacePackageGenericMap::Default{});
    auto right_par = stream.expect_kind(Kind::RightPar);
    if (!right_par) return make_err(std::move(right_par).error());
    right = *right_par;
  } else {
    // The opening parenthesis is already consumed, so its id is handed over. The closing one is
    // consumed by the list parser and comes back as right_par, so it must not be expected again
    // here.
    auto list = parse_association_list(ctx, *left);
    if (!list) return make_err(std::move(list).error());
    right = list->right_par;
    map = InterfacePackageGenericMap(std::move(list->list));
  }
  return InterfaceDeclaration(InterfacePackageDeclaration{with_decl(std::move(ident).value()), std::move(name).value(),
                                                          with_span(std::move(*map), TokenSpan(*generic, right)),
                                                          TokenSpan(*package, right)});
}

/// The class of a generic type after its name (is private, is range <>, is (<>), is array
/// (...) of type is private, ...): read up to the ";" or ")" that ends the element. The
/// class narrows what an actual may be and gives the type the operations of its class;
/// the tree keeps only whether there is one.
std::optional<Diagnostic> skip_generic_type_class(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  // Passes the "is", which the caller has only peeked at.
  stream.skip();
  // Counts open parentheses so that only a ")" of the enclosing list ends the scan. For "type t is
  // (<>))" the "(" raises depth to 1, the first ")" lowers it to 0, and the second is met at depth
  // 0 and left for the caller.
  std::size_t depth = 0;
  bool any = false;
  while (const Token* token = stream.peek()) {
    if (depth == 0 && (token->kind == Kind::SemiColon || token->kind == Kind::RightPar)) {
      // An "is" followed directly by ";" or ")" names no class, and is reported instead of being
      // taken as an empty one.
      if (!any) return kinds_error(stream.pos_after_previous(*token), {Kind::Private, Kind::BOX, Kind::LeftPar});
      return std::nullopt;
    }
    if (token->kind == Kind::LeftPar) ++depth;
    // Cannot wrap below zero, since a ")" at depth 0 has already returned above.
    if (token->kind == Kind::RightPar) --depth;
    any = true;
    stream.skip();
  }
  return stream.eof_error();
}

/// One element of an interface list, read into the list's fresh slot; the error when it fails.
std::optional<Diagnostic> read_interface_element(ParsingContext& ctx, InterfaceListKind list,
                                                 InterfaceDeclaration& slot) {
  // Adapts the parsers that return a whole node: their value is moved into the slot, or their
  // error passed on. Objects do not go through it, as they are read into the slot directly.
  const auto put = [&slot](ParseResult<InterfaceDeclaration> read) -> std::optional<Diagnostic> {
    if (!read) return std::move(read).error();
    slot = std::move(read).value();
    return std::nullopt;
  };
  // Dereferenced without a check, so the caller must make sure a token is left;
  // parse_interface_list does so at the top of its loop.
  const Token& token = *ctx.stream.peek();
  switch (token.kind) {
    case Kind::Signal:
    case Kind::Constant:
    case Kind::Variable:
    case Kind::Identifier:
      return read_interface_object(ctx, list, slot);
    case Kind::File:
      return put(parse_interface_file(ctx));
    case Kind::Type: {
      ctx.stream.skip();
      auto ident = ctx.stream.expect_ident();
      if (!ident) return std::move(ident).error();
      bool has_class = false;
      if (ctx.stream.next_kind_is(Kind::Is)) {
        // Looks past "is" before the skip moves the cursor. "type t" and "type t is private" both
        // give false, "type t is range <>" gives true. The tokens of "private" are still skipped
        // by the call below.
        has_class = !ctx.stream.nth_kind_is(1, Kind::Private);
        if (auto error = skip_generic_type_class(ctx)) return error;
      }
      slot = InterfaceDeclaration(InterfaceTypeDeclaration{with_decl(std::move(ident).value()), has_class});
      return std::nullopt;
    }
    case Kind::Pure:
    case Kind::Impure:
    case Kind::Function:
    case Kind::Procedure:
      return put(parse_interface_subprogram(ctx));
    case Kind::Package:
      return put(parse_interface_package(ctx));
    default:
      // Nothing has been consumed at this point. The caller's recovery moves the cursor on.
      return kinds_error(ctx.stream.pos_after_previous(token),
                         {Kind::Signal, Kind::Constant, Kind::Variable, Kind::Identifier, Kind::File, Kind::Type,
                          Kind::Function, Kind::Procedure, Kind::Impure, Kind::Pure, Kind::Package});
  }
}

/// How the scan after a failed element ended.
enum class Recovery { NextElement, ListClosed };

/// Skips a failed element from its start: up to an allowed class keyword (not consumed),
/// past a ";", or past the ")" that closes the list; "Unexpected EOF" when tokens run out.
ParseResult<Recovery> recover_element(ParsingContext& ctx, InterfaceListKind list, std::size_t element_start) {
  TokenStream& stream = ctx.stream;
  // The failing parser may have stopped anywhere, so the scan starts over from the element's first
  // token. It passes at least one token or fails: either the element's own class keyword is
  // skipped below, or the loop skips the first token. This is what keeps the caller's loop from
  // standing still.
  stream.set_current_index(element_start);
  // The element's own class keyword must not stop the scan at once.
  if (const Token* token = stream.peek(); token != nullptr && is_recovery_class(list, token->kind)) stream.skip();
  // In a port list "signal a bit signal b : bit" the scan stops on the second "signal", which is
  // left to start the next element. With a ";" in between it would stop just after that.
  while (const Token* token = stream.peek()) {
    if (is_recovery_class(list, token->kind)) return Recovery::NextElement;
    stream.skip();
    // Tests the token that was just skipped, so both the ";" and the ")" are behind the cursor on
    // return.
    if (token->kind == Kind::SemiColon) return Recovery::NextElement;
    if (token->kind == Kind::RightPar) return Recovery::ListClosed;
  }
  Diagnostic eof = stream.eof_error();
  ctx.diagnostics.push(eof);
  return make_err(std::move(eof));
}

/// A generic or port clause: keyword ( list ) ; spanning the keyword to the ";".
ParseResult<InterfaceList> parse_clause(ParsingContext& ctx, InterfaceListKind kind, TokenId keyword) {
  auto list = parse_interface_list(ctx, kind);
  if (!list) return make_err(std::move(list).error());
  ctx.expect_semicolon();
  // The list comes back with a span over its parentheses only; it is widened here to take in the
  // keyword and the semicolon.
  list->span = TokenSpan(keyword, ctx.stream.get_last_token_id());
  return list;
}

}  // namespace

// An element that fails costs only itself: its error goes to the diagnostics, and reading resumes
// at the next element. The list as a whole fails on too deep nesting, a missing "(", or when the
// tokens run out.
ParseResult<InterfaceList> parse_interface_list(ParsingContext& ctx, InterfaceListKind kind) {
  NestingGuard guard(ctx);
  // Tested before any token is consumed, so a list nested too deeply fails with the cursor still
  // on its "(".
  if (guard.exceeded()) return make_err(guard.error());
  TokenStream& stream = ctx.stream;
  auto left = stream.expect_kind(Kind::LeftPar);
  if (!left) return make_err(std::move(left).error());
  // The room is taken at once: an element is read in place, and its declarations can be long.
  std::vector<InterfaceDeclaration> items;
  // If the estimate is too low the vector grows and moves its elements, which costs time but
  // breaks nothing: a slot reference is used only while its own element is read.
  items.reserve(expected_list_length(stream, Kind::SemiColon));

  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::RightPar) {
      const TokenId right = stream.get_current_token_id();
      // Reported but not fatal. Besides "()", it also catches a list whose elements all failed and
      // were removed, when its ")" is met here.
      if (items.empty()) {
        ctx.diagnostics.push(
            Diagnostic(ctx.get_span(*left, right), "Interface list must not be empty", ErrorCode::SyntaxError));
      }
      stream.skip();
      trim_capacity(items);
      return InterfaceList{kind, std::move(items), TokenSpan(*left, right)};
    }

    // Remembered for recover_element, which rewinds to it.
    const std::size_t element_start = stream.get_current_index();
    // Read where it stays: the room was taken for the whole list.
    if (auto error = read_interface_element(ctx, kind, items.emplace_back())) {
      // Removes the half-filled slot, so the returned list holds only elements that were read
      // completely.
      items.pop_back();
      ctx.diagnostics.push(std::move(*error));
      auto recovery = recover_element(ctx, kind, element_start);
      if (!recovery) return make_err(std::move(recovery).error());
      // The scan has consumed the ")", so the list is finished here. Going back to the top of the
      // loop would look for another one beyond it.
      if (*recovery == Recovery::ListClosed) {
        trim_capacity(items);
        return InterfaceList{kind, std::move(items), TokenSpan(*left, stream.get_last_token_id())};
      }
      continue;
    }

    token = stream.peek();
    if (token == nullptr) {
      ctx.diagnostics.push(stream.eof_error());
      continue;
    }
    // The ")" is not consumed; the top of the loop handles it, so that this normal end of a list
    // is in one place.
    if (token->kind == Kind::RightPar) continue;
    if (token->kind == Kind::SemiColon) {
      // Saved before the skip, so that the error about a trailing ";" can point at it.
      const TokenId semicolon = stream.get_current_token_id();
      stream.skip();
      // "(a : bit;)" is reported for every standard but VHDL-2019, which permits the final
      // semicolon. The element is kept either way.
      if (stream.next_kind_is(Kind::RightPar) && ctx.standard != VhdlStandard::VHDL2019) {
        ctx.diagnostics.push(
            Diagnostic(ctx.get_pos(semicolon), "Last interface element may not end with ';'", ErrorCode::SyntaxError));
      }
      continue;
    }
    // A missing separator is reported and reading goes on as if it were there. A comma in its
    // place is skipped, so "a : bit, b : bit" gives one error and still both elements.
    ctx.diagnostics.push(kinds_error(stream.pos_after_previous(*token), {Kind::SemiColon, Kind::RightPar}));
    stream.skip_if_kind(Kind::Comma);
  }
}

// Loops so that a repeated clause is also read and reported. The result is empty when there is no
// generic clause, and the cursor then has not moved.
ParseResult<std::optional<InterfaceList>> parse_generic_clause(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  std::optional<InterfaceList> retained;
  while (true) {
    // A following token is always required, because at the end of the tokens the absence of a
    // clause cannot be taken as a finished declaration. The check below then looks at the second
    // token, which tells "generic map (" from "generic (" while nothing is consumed.
    if (stream.at_end()) return make_err(stream.eof_error());
    // generic map after the clause belongs to the caller (a package or protected type header).
    if (stream.nth_kind_is(1, Kind::Map)) return retained;
    const std::optional<TokenId> generic = stream.pop_if_kind(Kind::Generic);
    if (!generic) return retained;
    auto clause = parse_clause(ctx, InterfaceListKind::Generic, *generic);
    if (!clause) return make_err(std::move(clause).error());
    if (!retained) {
      retained = std::move(clause).value();
    } else {
      // The duplicate was parsed in full, so the cursor is past it. Its content is dropped and the
      // first clause stays.
      ctx.diagnostics.push(error_at(ctx, *generic, "Duplicate generic clause"));
    }
  }
}

// Meant to run after parse_generic_clause, which takes the generics in their proper place. A
// generic clause met here, as in "port (...); generic (...);", is therefore out of order: it is
// read to get past it, reported and dropped. Only the port list is returned.
ParseResult<std::optional<InterfaceList>> parse_generic_and_port_clauses(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  std::optional<InterfaceList> retained;
  while (true) {
    if (stream.at_end()) return make_err(stream.eof_error());
    if (const std::optional<TokenId> generic = stream.pop_if_kind(Kind::Generic)) {
      auto clause = parse_clause(ctx, InterfaceListKind::Generic, *generic);
      if (!clause) return make_err(std::move(clause).error());
      ctx.diagnostics.push(error_at(ctx, *generic, "Generic clause must come before port clause"));
      continue;
    }
    const std::optional<TokenId> port = stream.pop_if_kind(Kind::Port);
    // Any other token ends the clauses and is left for the caller, which in a component
    // declaration expects "end" there.
    if (!port) return retained;
    auto clause = parse_clause(ctx, InterfaceListKind::Port, *port);
    if (!clause) return make_err(std::move(clause).error());
    if (!retained) {
      retained = std::move(clause).value();
    } else {
      ctx.diagnostics.push(error_at(ctx, *port, "Duplicate port clause"));
    }
  }
}

// The two clause parsers must run in this order, since the second reports each generic clause it
// finds as misplaced. Either clause may be absent.
ParseResult<ComponentDeclaration> parse_component_declaration(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto component = stream.expect_kind(Kind::Component);
  if (!component) return make_err(std::move(component).error());
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  const std::optional<TokenId> is_token = stream.pop_if_kind(Kind::Is);
  auto generics = parse_generic_clause(ctx);
  if (!generics) return make_err(std::move(generics).error());
  auto ports = parse_generic_and_port_clauses(ctx);
  if (!ports) return make_err(std::move(ports).error());
  auto end = stream.expect_kind(Kind::End);
  if (!end) return make_err(std::move(end).error());
  // VHDL-2019 lets the word "component" after "end" be left out; for other standards its absence
  // fails the declaration.
  if (ctx.standard == VhdlStandard::VHDL2019) {
    stream.skip_if_kind(Kind::Component);
  } else if (auto word = stream.expect_kind(Kind::Component); !word) {
    return make_err(std::move(word).error());
  }
  const std::optional<Ident> end_ident = stream.pop_optional_ident();
  ctx.expect_semicolon();
  // Compares against the identifier before it is moved into the node below.
  const std::optional<TokenId> end_ident_pos = check_end_identifier(ctx, *ident, end_ident);
  return ComponentDeclaration{TokenSpan(*component, stream.get_last_token_id()),
                              with_decl(std::move(ident).value()),
                              is_token,
                              std::move(generics).value(),
                              std::move(ports).value(),
                              *end,
                              end_ident_pos};
}

// An empty result means the token is no mode. read_interface_object relies on this to leave such a
// token unconsumed as the start of the subtype.
std::optional<Mode> mode_of(Kind kind) {
  switch (kind) {
    case Kind::In:
      return Mode::In;
    case Kind::Out:
      return Mode::Out;
    case Kind::InOut:
      return Mode::InOut;
    case Kind::Buffer:
      return Mode::Buffer;
    case Kind::Linkage:
      return Mode::Linkage;
    default:
      return std::nullopt;
  }
}

}  // namespace zevrik
