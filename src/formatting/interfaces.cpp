/// @file interfaces.cpp
/// @brief Formatting of generic clauses, port clauses, parameter lists and map aspects: one
/// element per line, one level deeper than the line that opens the list.
#include "data/internal_error.h"
#include "formatting/formatter.h"

namespace zevrik {

namespace {

// The last token of a generic type: its name, or the last of its class (is private, ...),
// which reaches up to the ";" or ")" that ends the element.
TokenId generic_type_end(const Formatter& formatter, TokenId name) {
  // Without an is after the name, the name itself ends the element, as in `type t`. With one, the
  // scan below looks for the end of the class.
  if (!formatter.token_is(name + 1, Kind::Is)) return name;
  TokenId last = name + 1;
  // Counts open parentheses inside the class, so that a ")" belonging to the class is not taken
  // for the one that closes the list.
  std::size_t depth = 0;
  // The scan leaves only through the return below, so the name must lie in a list where a ";" or
  // ")" still follows outside nested parentheses.
  for (TokenId id = name + 2;; ++id) {
    // This test has to come before the counting: at depth 0 a ")" closes the surrounding list, and
    // counting it would wrap the unsigned depth. For `t is (<>);` with t at 5, "(" at 7 raises the
    // depth, ")" at 9 lowers it again, and the ";" at 10 returns 9.
    if (depth == 0 && (formatter.token_is(id, Kind::SemiColon) || formatter.token_is(id, Kind::RightPar))) return last;
    if (formatter.token_is(id, Kind::LeftPar)) ++depth;
    if (formatter.token_is(id, Kind::RightPar)) --depth;
    last = id;
  }
}

// The last token of an interface element: the semicolon between elements follows it.
TokenId interface_last_token(const Formatter& formatter, const InterfaceDeclaration& declaration) {
  return visit_deref(
      [&](const auto& d) -> TokenId {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, InterfaceTypeDeclaration>) {
          // The end is worked out from the tokens because a class such as `is private` may follow
          // the identifier. The other kinds of element use the end of their span.
          return generic_type_end(formatter, d.ident.tree.token);
        } else {
          return d.span.end_token;
        }
      },
      declaration.value);
}

// The last token of a subtype indication, which has no span of its own.
TokenId subtype_last_token(const SubtypeIndication& subtype) {
  // A constraint stands behind the type mark, so it decides the end when there is one:
  // `bit_vector(7 downto 0)` ends at ")", plain `bit` at the name.
  return subtype.constraint ? subtype.constraint->span.end_token : subtype.type_mark.span.end_token;
}

}  // namespace

void Formatter::format_interface_list(const InterfaceList& list, OutputBuffer& buffer) const {
  const TokenId first = list.span.start_token;
  const TokenId last = list.span.end_token;
  // A list starts either directly at its "(" or at a word such as port, in which case the "(" is
  // the next token.
  if (token_is(first, Kind::LeftPar)) {
    write_token(first, buffer);
  } else {
    write_token(first, buffer);
    buffer.push_space();
    write_token(first + 1, buffer);
  }
  // An empty list gets no line break, so its closing parenthesis directly follows the opening one.
  if (!list.items.empty()) {
    buffer.increase_indent();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      buffer.line_break();
      format_interface_declaration(list.items[i], buffer);
      // The last element may end with a semicolon too (VHDL-2019).
      const TokenId after = interface_last_token(*this, list.items[i]) + 1;
      // Between two elements the token after the element is written untested, since the grammar
      // puts a semicolon there. After the last element that token may be the closing ")", which is
      // written further down and must not appear twice.
      if (i + 1 < list.items.size() || token_is(after, Kind::SemiColon)) write_token(after, buffer);
    }
    // The indent drops before the break, which puts the closing parenthesis back on the level of
    // the line that opened the list.
    buffer.decrease_indent();
    buffer.line_break();
  }
  // The span of a clause ends at its ";", with the ")" one token earlier. The span of a parameter
  // list ends at the ")" itself, and what follows is left to the caller.
  if (token_is(last, Kind::SemiColon)) {
    write_token(last - 1, buffer);
    write_token(last, buffer);
  } else {
    write_token(last, buffer);
  }
}

void Formatter::format_interface_declaration(const InterfaceDeclaration& declaration, OutputBuffer& buffer) const {
  // Writes one element without its separator, which format_interface_list adds. The final else
  // takes whatever the earlier branches leave over, so a new kind of element would be handed to
  // the package formatter.
  visit_deref(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, InterfaceObjectDeclaration>) {
          format_interface_object_declaration(d, buffer);
        } else if constexpr (std::is_same_v<T, InterfaceFileDeclaration>) {
          format_interface_file_declaration(d, buffer);
        } else if constexpr (std::is_same_v<T, InterfaceTypeDeclaration>) {
          // The word type stands just before the identifier and is reached from there.
          write_token(d.ident.tree.token - 1, buffer);
          buffer.push_space();
          write_token_run(d.ident.tree.token, generic_type_end(*this, d.ident.tree.token), buffer);
        } else if constexpr (std::is_same_v<T, InterfaceSubprogramDeclaration>) {
          format_interface_subprogram_declaration(d, buffer);
        } else {
          format_interface_package_declaration(d, buffer);
        }
      },
      declaration.value);
}

void Formatter::format_interface_object_declaration(const InterfaceObjectDeclaration& declaration,
                                                    OutputBuffer& buffer) const {
  // The run covers an optional class word, the names and their commas. The colon is written on its
  // own with no space pushed before it: `signal a, b: in bit`.
  write_token_run(declaration.span.start_token, declaration.colon_token - 1, buffer);
  write_token(declaration.colon_token, buffer);
  buffer.push_space();
  if (const SimpleModeIndication* simple = declaration.mode.as_simple()) {
    format_simple_mode_indication(*simple, buffer);
  } else {
    // as_view is dereferenced unchecked, which relies on a mode that is not simple being a view.
    format_mode_view_indication(*declaration.mode.as_view(), buffer);
  }
}

void Formatter::format_interface_file_declaration(const InterfaceFileDeclaration& declaration,
                                                  OutputBuffer& buffer) const {
  write_token(declaration.span.start_token, buffer);
  buffer.push_space();
  format_ident_list(declaration.idents, buffer);
  write_token(declaration.colon_token, buffer);
  buffer.push_space();
  format_subtype_indication(declaration.subtype_indication, buffer);
}

void Formatter::format_interface_subprogram_declaration(const InterfaceSubprogramDeclaration& declaration,
                                                        OutputBuffer& buffer) const {
  format_subprogram_specification(declaration.specification, buffer);
  // Without a default the element ends with the specification.
  if (!declaration.default_) return;
  // The default has no stored position for its is, so it is found as the token right behind the
  // specification.
  const TokenId is_token = declaration.specification.span().end_token + 1;
  buffer.push_space();
  write_token(is_token, buffer);
  buffer.push_space();
  if (const auto* name = std::get_if<WithTokenSpan<Name>>(&declaration.default_->value)) {
    format_name(*name, buffer);
  } else {
    // The default that is not a name is a single token, the box in `is <>`.
    write_token(is_token + 1, buffer);
  }
}

void Formatter::format_interface_package_declaration(const InterfacePackageDeclaration& declaration,
                                                     OutputBuffer& buffer) const {
  // Four tokens come before the name of the generic package: package, the identifier, is and new.
  write_token_run(declaration.span.start_token, declaration.span.start_token + 3, buffer);
  buffer.push_space();
  format_name(declaration.package_name, buffer);
  buffer.push_space();
  const auto& generic_map = declaration.generic_map;
  if (const auto* list = generic_map.item.as_map()) {
    format_map_aspect(*list, generic_map.span, buffer);
  } else {
    // generic map (<>) or generic map (default): the parentheses stay tight.
    const TokenId first = generic_map.span.start_token;
    write_token(first, buffer);
    buffer.push_space();
    write_token(first + 1, buffer);
    buffer.push_space();
    // With generic at first and map at first + 1, the parentheses and the single token between
    // them are first + 2 to first + 4.
    write_tight_run(first + 2, first + 4, buffer);
  }
}

void Formatter::format_simple_mode_indication(const SimpleModeIndication& mode, OutputBuffer& buffer) const {
  // The mode is optional, and the space belongs to it, so a declaration without a mode does not
  // get two spaces after the colon.
  if (mode.mode) {
    write_token(mode.mode->token, buffer);
    buffer.push_space();
  }
  format_subtype_indication(mode.subtype_indication, buffer);
  if (mode.bus) {
    // Dropping bus would change what the declaration means.
    buffer.push_space();
    // The tree only records that bus is present. Its token is the one behind the subtype, which
    // ends with the constraint if it has one.
    write_token(subtype_last_token(mode.subtype_indication) + 1, buffer);
  }
  if (mode.expression) {
    buffer.push_space();
    // The token before the default expression is the `:=`.
    write_token(mode.expression->span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(*mode.expression, buffer);
  }
}

void Formatter::format_mode_view_indication(const ModeViewIndication& mode, OutputBuffer& buffer) const {
  write_token(mode.view_token, buffer);
  buffer.push_space();
  if (mode.kind == ModeViewIndicationKind::Record) {
    format_name(mode.name, buffer);
  } else {
    // For the other kind the name is in parentheses that lie outside its span, so they are fetched
    // from both sides: `view (v) of t`.
    write_token(mode.name.span.start_token - 1, buffer);
    format_name(mode.name, buffer);
    write_token(mode.name.span.end_token + 1, buffer);
  }
  if (mode.of_token && mode.subtype_indication) {
    buffer.push_space();
    write_token(*mode.of_token, buffer);
    buffer.push_space();
    format_subtype_indication(*mode.subtype_indication, buffer);
  }
}

void Formatter::format_map_aspect(const MapAspect& map, OutputBuffer& buffer) const {
  format_map_aspect(map.list, map.span, buffer);
}

void Formatter::format_map_aspect(const SeparatedList<AssociationElement>& list, TokenSpan span,
                                  OutputBuffer& buffer) const {
  // The three tokens are generic or port, map and "(". The span must therefore begin at the first
  // word, not at the parenthesis.
  write_token_run(span.start_token, span.start_token + 2, buffer);
  if (!list.items.empty()) {
    buffer.increase_indent();
    for (std::size_t i = 0; i < list.items.size(); ++i) {
      buffer.line_break();
      format_association_element(list.items[i], buffer);
      // tokens[i] is the comma behind element i. Three elements have two commas, so the bound
      // keeps the last element from reading past the end.
      if (i < list.tokens.size()) write_token(list.tokens[i], buffer);
    }
    buffer.decrease_indent();
    buffer.line_break();
  }
  // Only the closing parenthesis is written. A semicolon after the aspect is up to the caller, as
  // in format_subprogram_instantiation.
  write_token(span.end_token, buffer);
}

void Formatter::format_association_element(const AssociationElement& element, OutputBuffer& buffer) const {
  if (element.formal) {
    format_name(*element.formal, buffer);
    buffer.push_space();
    // The arrow is the token right behind the formal.
    write_token(element.formal->span.end_token + 1, buffer);
    buffer.push_space();
  }
  if (const Expression* expr = element.actual.item.as_expression()) {
    // The word inertial is not part of the actual's span, so it has to be written from the token
    // before it.
    if (element.actual.item.is_inertial()) {
      write_token(element.actual.span.start_token - 1, buffer);
      buffer.push_space();
    }
    format_expression(*expr, element.actual.span, buffer);
  } else {
    // An actual that is not an expression, such as open, is copied from its tokens.
    write_token_run(element.actual.span.start_token, element.actual.span.end_token, buffer);
  }
}

}  // namespace zevrik
