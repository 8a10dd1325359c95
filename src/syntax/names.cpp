/// @file names.cpp
/// @brief The name parser with its suffix loop, external names, and the small name readers.
#include "syntax/names.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "data/trim_capacity.h"
#include "syntax/association.h"
#include "syntax/expression.h"
#include "syntax/nesting.h"
#include "syntax/separated_list.h"
#include "syntax/signature.h"
#include "syntax/subtype_indication.h"

namespace zevrik {

namespace {

using NameResult = ParseResult<WithTokenSpan<Name>>;

/// The word `all` where a designator may stand (a name's prefix, after a dot).
struct AllWord {};
using SuffixDesignator = std::variant<Designator, AllWord>;

/// A designator that also accepts `all`, as the prefix and the suffixes of `parse_name` do.
ParseResult<WithToken<SuffixDesignator>> parse_suffix_designator(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  const TokenId t = stream.get_current_token_id();
  if (token->kind == Kind::All) {
    stream.skip();
    return WithToken<SuffixDesignator>{AllWord{}, t};
  }
  if (token->kind != Kind::Identifier && token->kind != Kind::StringLiteral && token->kind != Kind::Character) {
    return make_err(kinds_error(stream.pos_after_previous(*token),
                                {Kind::Identifier, Kind::Character, Kind::StringLiteral, Kind::All}));
  }
  auto designator = parse_designator(ctx);
  if (!designator) return make_err(std::move(designator).error());
  return WithToken<SuffixDesignator>{std::move(designator->item), t};
}

/// Whether an attribute designator is 'base, which only ever prefixes another attribute.
bool is_base_attribute(const AttributeDesignator& designator) {
  const WithRef<Symbol>* user = designator.as_ident();
  if (user == nullptr || !user->item.name) return false;
  return user->item.name->to_lowercase().to_utf8() == "base";
}

/// Whether an attribute denotes a subtype: 'subtype and 'element, and from VHDL-2019 on
/// 'index and 'designated_subtype, which the tokenizer leaves as user attribute names.
bool is_type_attribute(const ParsingContext& ctx, const AttributeDesignator& designator) {
  if (designator.as_type() != nullptr) return true;
  if (ctx.standard != VhdlStandard::VHDL2019) return false;
  const WithRef<Symbol>* user = designator.as_ident();
  if (user == nullptr || !user->item.name) return false;
  const std::string word = user->item.name->to_lowercase().to_utf8();
  return word == "index" || word == "designated_subtype";
}

/// Whether the actual of a lone argument is a range attribute name (p(q'range) is a slice).
bool is_range_attribute_actual(const AssociationElement& element) {
  if (element.formal) return false;
  const Expression* expr = element.actual.item.as_expression();
  if (expr == nullptr) return false;
  const Name* name = expr->as_name();
  if (name == nullptr) return false;
  const AttributeName* attribute = name->as_attribute();
  return attribute != nullptr && attribute->attr.item.as_range() != nullptr;
}

/// The attribute name of an actual that `is_range_attribute_actual`, taken over.
std::unique_ptr<AttributeName> take_range_attribute(AssociationElement& element) {
  Name* name = element.actual.item.as_expression()->as_name();
  return std::move(std::get<std::unique_ptr<AttributeName>>(name->value));
}

/// Turns `name` (with `span`) into prefix.suffix with itself as the prefix, moved once,
/// straight into the selected name's box.
void select_in_place(Name& name, TokenSpan& span, WithToken<Designator> suffix) {
  auto selected = std::make_unique<SelectedName>();
  selected->prefix.item = std::move(name);
  selected->prefix.span = span;
  selected->suffix = WithToken<WithRef<Designator>>{{suffix.item, Reference()}, suffix.token};
  name.value.emplace<std::unique_ptr<SelectedName>>(std::move(selected));
  span = TokenSpan(span.start_token, suffix.token);
}

/// What follows "prefix(": a slice, or a call or indexed name with its arguments, through
/// ")"; `name` and `span` become the whole name. No recovery here: every irregularity ends
/// the name with an error. The arguments are read straight into the call that keeps them.
std::optional<Diagnostic> read_argument_part(ParsingContext& ctx, Name& name, TokenSpan& span, TokenId left_par) {
  TokenStream& stream = ctx.stream;
  if (auto right_par = stream.pop_if_kind(Kind::RightPar)) {
    return Diagnostic(ctx.get_span(left_par, *right_par), "Association list cannot be empty", ErrorCode::SyntaxError);
  }
  auto call = std::make_unique<CallOrIndexed>();
  AssociationElement& first = call->parameters.items.emplace_back();
  if (auto error = read_association_element(ctx, first)) return error;

  const Token* token = stream.peek();
  if (token == nullptr) return stream.eof_error();

  // The prefix goes into its new node; `span` becomes the whole name's.
  auto prefix = [&]() { return WithTokenSpan<Name>{std::move(name), span}; };
  TokenSpan whole = span;

  switch (token->kind) {
    case Kind::To:
    case Kind::Downto: {
      const Direction direction = token->kind == Kind::To ? Direction::Ascending : Direction::Descending;
      stream.skip();
      const std::size_t after_direction = stream.get_current_index();
      auto right = std::make_unique<WithTokenSpan<Expression>>();
      if (auto error = parse_expression_with_precedence_into(ctx, 0, right->item, right->span)) {
        stream.set_current_index(after_direction);
        return error;
      }
      auto right_par = stream.expect_kind(Kind::RightPar);
      if (!right_par) return std::move(right_par).error();
      if (first.formal) {
        return Diagnostic(ctx.get_span(first.formal->span), "Expected expression", ErrorCode::SyntaxError);
      }
      Expression* left = first.actual.item.is_inertial() ? nullptr : first.actual.item.as_expression();
      if (left == nullptr) {
        return Diagnostic(ctx.get_pos(first.actual.span.start_token), "Expected expression", ErrorCode::SyntaxError);
      }
      const TokenSpan whole(span.start_token, *right_par);
      auto left_bound = std::make_unique<WithTokenSpan<Expression>>();
      left_bound->item = std::move(*left);
      left_bound->span = first.actual.span;
      RangeConstraint range{direction, std::move(left_bound), std::move(right)};
      name = Name::slice(prefix(), DiscreteRange(std::move(range)));
      span = whole;
      return std::nullopt;
    }

    case Kind::Range: {
      // A slice by a discrete subtype: a(integer range 0 to 3).
      const bool positional = !first.formal && !first.actual.item.is_inertial();
      Expression* mark = positional ? first.actual.item.as_expression() : nullptr;
      Name* mark_name = mark != nullptr ? mark->as_name() : nullptr;
      if (mark_name == nullptr) {
        return kinds_error(stream.pos_after_previous(*token), {Kind::Comma, Kind::To, Kind::Downto, Kind::RightPar});
      }
      auto type_mark = name_to_type_mark(ctx, WithTokenSpan<Name>{std::move(*mark_name), first.actual.span});
      if (!type_mark) return std::move(type_mark).error();
      stream.skip();
      auto range = parse_range(ctx);
      if (!range) return std::move(range).error();
      auto right_par = stream.expect_kind(Kind::RightPar);
      if (!right_par) return std::move(right_par).error();
      const TokenSpan whole(span.start_token, *right_par);
      DiscreteSubtype subtype{std::move(type_mark).value(), std::move(range->item)};
      name = Name::slice(prefix(), DiscreteRange(std::move(subtype)));
      span = whole;
      return std::nullopt;
    }

    case Kind::RightPar: {
      const TokenId right_par = stream.get_current_token_id();
      stream.skip();
      whole = TokenSpan(span.start_token, right_par);
      if (is_range_attribute_actual(first)) {
        RangeExpression range(take_range_attribute(first));
        name = Name::slice(prefix(), DiscreteRange(std::move(range)));
        span = whole;
        return std::nullopt;
      }
      break;
    }

    case Kind::Comma: {
      // Most calls and indexes have one argument; a longer list takes its room at once.
      const std::size_t expected = expected_list_length(stream, Kind::Comma);
      call->parameters.items.reserve(expected);
      call->parameters.tokens.reserve(expected - 1);
      for (bool more = true; more;) {
        call->parameters.tokens.push_back(stream.get_current_token_id());
        stream.skip();  // the comma
        if (auto error = read_association_element(ctx, call->parameters.items.emplace_back())) return error;

        const Token* after = stream.peek();
        if (after == nullptr) return stream.eof_error();
        if (after->kind == Kind::Comma) continue;
        if (after->kind != Kind::RightPar) {
          return kinds_error(stream.pos_after_previous(*after), {Kind::Comma, Kind::RightPar});
        }
        whole = TokenSpan(span.start_token, stream.get_current_token_id());
        stream.skip();
        trim_capacity(call->parameters.items);
        trim_capacity(call->parameters.tokens);
        more = false;
      }
      break;
    }

    default:
      return kinds_error(stream.pos_after_previous(*token), {Kind::Comma, Kind::To, Kind::Downto, Kind::RightPar});
  }
  call->name.item = std::move(name);
  call->name.span = span;
  name.value.emplace<std::unique_ptr<CallOrIndexed>>(std::move(call));
  span = whole;
  return std::nullopt;
}

/// << class path : subtype >>, from the "<<".
NameResult parse_external_name(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const TokenId lt_lt = stream.get_current_token_id();
  stream.skip();

  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  ExternalObjectClass object_class;
  switch (token->kind) {
    case Kind::Signal: object_class = ExternalObjectClass::Signal; break;
    case Kind::Constant: object_class = ExternalObjectClass::Constant; break;
    case Kind::Variable: object_class = ExternalObjectClass::Variable; break;
    default: return make_err(token->kinds_error(ctx.stream.source(), {Kind::Signal, Kind::Constant, Kind::Variable}));
  }
  stream.skip();

  token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  const TokenId path_start = stream.get_current_token_id();
  std::optional<ExternalPath> path;
  switch (token->kind) {
    case Kind::CommAt:
    case Kind::Dot: {
      const bool package = token->kind == Kind::CommAt;
      stream.skip();
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      if (package) path.emplace(ExternalPath::Package{std::move(name).value()});
      else path.emplace(ExternalPath::Absolute{std::move(name).value()});
      break;
    }
    case Kind::Circ:
    case Kind::Identifier: {
      std::uint32_t up_levels = 0;
      while (stream.skip_if_kind(Kind::Circ)) {
        auto dot = stream.expect_kind(Kind::Dot);
        if (!dot) return make_err(std::move(dot).error());
        ++up_levels;
      }
      auto name = parse_name(ctx);
      if (!name) return make_err(std::move(name).error());
      path.emplace(ExternalPath::Relative{std::move(name).value(), up_levels});
      break;
    }
    default:
      return make_err(
          kinds_error(stream.pos_after_previous(*token), {Kind::CommAt, Kind::Dot, Kind::Circ, Kind::Identifier}));
  }
  const TokenSpan path_span(path_start, stream.get_last_token_id());

  auto colon = stream.expect_kind(Kind::Colon);
  if (!colon) return make_err(std::move(colon).error());
  auto subtype = parse_subtype_indication(ctx);
  if (!subtype) return make_err(std::move(subtype).error());
  auto gt_gt = stream.expect_kind(Kind::GtGt);
  if (!gt_gt) return make_err(std::move(gt_gt).error());

  ExternalName external{object_class, WithTokenSpan<ExternalPath>{std::move(*path), path_span}, *colon,
                        std::move(subtype).value()};
  return with_span(Name::external(std::move(external)), TokenSpan(lt_lt, *gt_gt));
}

/// The first part of a name: a designator, which may not be `all`.
NameResult parse_name_prefix(ParsingContext& ctx) {
  auto prefix = parse_suffix_designator(ctx);
  if (!prefix) return make_err(std::move(prefix).error());
  if (std::holds_alternative<AllWord>(prefix->item)) {
    return make_err(Diagnostic(ctx.get_pos(prefix->token), "Illegal prefix 'all' for name", ErrorCode::SyntaxError));
  }
  return WithTokenSpan<Name>{Name(std::get<Designator>(prefix->item)), TokenSpan::single(prefix->token)};
}

/// The first part of a name, written into `name` and `span`: most names start with an
/// identifier, which needs none of the designator readers' wrapping.
std::optional<Diagnostic> start_name(ParsingContext& ctx, Name& name, TokenSpan& span) {
  TokenStream& stream = ctx.stream;
  if (const Token* token = stream.peek(); token != nullptr && token->kind == Kind::Identifier) {
    if (const Symbol* symbol = token->symbol()) {
      const TokenId t = stream.get_current_token_id();
      stream.skip();
      // A fresh slot already holds a simple name: only its designator is written.
      if (WithRef<Designator>* simple = name.as_designator()) *simple = WithRef<Designator>{Designator(*symbol), Reference()};
      else name = Name(*symbol);
      span = TokenSpan::single(t);
      return std::nullopt;
    }
  }
  NameResult first = stream.next_kind_is(Kind::LtLt) ? parse_external_name(ctx) : parse_name_prefix(ctx);
  if (!first) return std::move(first).error();
  name = std::move(first->item);
  span = first->span;
  return std::nullopt;
}

/// `parse_name` without the restore of the cursor, read into `name` and `span`. With
/// `stop_at_type_attribute` the name ends at its first 'subtype or 'element, leaving a
/// parenthesis after it to the caller. The name grows in the slots it ends up in, so it is
/// never moved up through results.
std::optional<Diagnostic> read_name(ParsingContext& ctx, Name& name, TokenSpan& span, bool stop_at_type_attribute) {
  TokenStream& stream = ctx.stream;
  if (auto error = start_name(ctx, name, span)) return error;

  // A suffix that failed with an error ends the name with it; one that only pushed a
  // diagnostic leaves the name read so far.
  auto take = [&](NameResult grown) -> std::optional<Diagnostic> {
    if (!grown) return std::move(grown).error();
    name = std::move(grown->item);
    span = grown->span;
    return std::nullopt;
  };

  while (true) {
    const std::optional<Kind> kind = stream.peek_kind();
    if (!kind) return std::nullopt;
    switch (*kind) {
      case Kind::Tick: {
        // name'(...) is a qualified expression; the expression parser reads it.
        if (stream.nth_kind_is(1, Kind::LeftPar)) return std::nullopt;
        stream.skip();
        if (stop_at_type_attribute) {
          const std::size_t designator_start = stream.get_current_index();
          auto designator = stream.expect_attribute_designator();
          if (designator && designator->item.as_type() != nullptr) {
            const TokenSpan whole(span.start_token, designator->token);
            name = Name::attribute(
                AttributeName{WithTokenSpan<Name>{std::move(name), span}, nullptr, std::move(designator).value(), nullptr});
            span = whole;
            return std::nullopt;
          }
          stream.set_current_index(designator_start);
        }
        if (auto error = take(parse_attribute_suffix(ctx, WithTokenSpan<Name>{std::move(name), span}, std::nullopt))) {
          return error;
        }
        break;
      }
      case Kind::LeftSquare: {
        const std::size_t left_square = stream.get_current_index();
        auto signature = parse_signature(ctx);
        if (!signature) return std::move(signature).error();
        if (!stream.skip_if_kind(Kind::Tick)) {
          // Not an attribute: the signature belongs to the caller (an alias, an instance).
          stream.set_current_index(left_square);
          return std::nullopt;
        }
        if (auto error = take(parse_attribute_suffix(ctx, WithTokenSpan<Name>{std::move(name), span},
                                                     std::move(signature).value()))) {
          return error;
        }
        break;
      }
      case Kind::Dot: {
        stream.skip();
        // The common suffix, an identifier, goes straight into the selected name.
        if (const Token* token = stream.peek(); token != nullptr && token->kind == Kind::Identifier) {
          if (const Symbol* symbol = token->symbol()) {
            const TokenId t = stream.get_current_token_id();
            stream.skip();
            select_in_place(name, span, WithToken<Designator>{Designator(*symbol), t});
            break;
          }
        }
        auto suffix = parse_suffix_designator(ctx);
        if (!suffix) {
          ctx.diagnostics.push(std::move(suffix).error());
          return std::nullopt;
        }
        const TokenSpan whole(span.start_token, suffix->token);
        if (std::holds_alternative<AllWord>(suffix->item)) {
          name = Name::selected_all(WithTokenSpan<Name>{std::move(name), span});
        } else {
          WithToken<Designator> designator{std::get<Designator>(suffix->item), suffix->token};
          name = Name::selected(WithTokenSpan<Name>{std::move(name), span}, designator);
        }
        span = whole;
        break;
      }
      case Kind::LeftPar: {
        const TokenId left_par = stream.get_current_token_id();
        stream.skip();
        if (auto error = read_argument_part(ctx, name, span, left_par)) return error;
        break;
      }
      default:
        return std::nullopt;
    }
  }
}

/// A name read by `read_name` into a result of its own, the cursor back where it began on
/// failure.
NameResult parse_name_result(ParsingContext& ctx, bool stop_at_type_attribute) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());
  const std::size_t start = ctx.stream.get_current_index();
  NameResult result(std::in_place);
  if (auto error = read_name(ctx, result->item, result->span, stop_at_type_attribute)) {
    ctx.stream.set_current_index(start);
    result = make_err(std::move(*error));
  }
  return result;
}

}  // namespace

NameResult parse_name(ParsingContext& ctx) { return parse_name_result(ctx, false); }

NameResult parse_name_to_type_attribute(ParsingContext& ctx) { return parse_name_result(ctx, true); }

std::optional<Diagnostic> parse_name_into(ParsingContext& ctx, Name& name, TokenSpan& span) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return guard.error();
  const std::size_t start = ctx.stream.get_current_index();
  auto error = read_name(ctx, name, span, false);
  if (error) ctx.stream.set_current_index(start);
  return error;
}

ParseResult<WithToken<Designator>> parse_designator(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  const TokenId t = stream.get_current_token_id();
  switch (token->kind) {
    case Kind::Identifier: {
      auto ident = token->to_identifier_value(ctx.stream.source(), t);
      if (!ident) return make_err(std::move(ident).error());
      stream.skip();
      return WithToken<Designator>{Designator(std::move(ident->item)), t};
    }
    case Kind::StringLiteral: {
      stream.skip();  // consumed even when the text names no operator
      auto op = token->to_operator_symbol(ctx.stream.source(), t);
      if (!op) return make_err(std::move(op).error());
      return WithToken<Designator>{Designator(op->item), t};
    }
    case Kind::Character: {
      const auto* value = token->get_if<CharacterValue>();
      if (value == nullptr) return make_err(token->kinds_error(ctx.stream.source(), {token->kind}));
      stream.skip();
      return WithToken<Designator>{Designator::character(value->byte), t};
    }
    default:
      return make_err(kinds_error(stream.pos_after_previous(*token),
                                  {Kind::Identifier, Kind::StringLiteral, Kind::Character}));
  }
}

std::optional<Diagnostic> read_selected_name(ParsingContext& ctx, Name& name, TokenSpan& span) {
  TokenStream& stream = ctx.stream;
  auto first = parse_designator(ctx);
  if (!first) return std::move(first).error();
  // The name grows in place, never moved out.
  if (WithRef<Designator>* simple = name.as_designator()) *simple = WithRef<Designator>{first->item, Reference()};
  else name = Name(first->item);
  span = TokenSpan::single(first->token);
  while (stream.skip_if_kind(Kind::Dot)) {
    if (auto all = stream.pop_if_kind(Kind::All)) {
      const TokenSpan whole(span.start_token, *all);
      name = Name::selected_all(WithTokenSpan<Name>{std::move(name), span});
      span = whole;
      continue;
    }
    auto suffix = parse_designator(ctx);
    if (!suffix) return std::move(suffix).error();
    select_in_place(name, span, *suffix);
  }
  return std::nullopt;
}

NameResult parse_selected_name(ParsingContext& ctx) {
  // Every path returns this one result.
  NameResult result(std::in_place);
  if (auto error = read_selected_name(ctx, result->item, result->span)) result = make_err(std::move(*error));
  return result;
}

NameResult parse_type_mark(ParsingContext& ctx) {
  auto name = parse_selected_name(ctx);
  if (!name) return name;
  return parse_type_mark_starting_with_name(ctx, std::move(name).value());
}

NameResult parse_type_mark_starting_with_name(ParsingContext& ctx, WithTokenSpan<Name> name) {
  TokenStream& stream = ctx.stream;
  // t'subtype, t'element, and chains of them, also through 'base (t'base'element). The chain
  // must end in a type attribute: t'range, t'length and the like are not type marks, so their
  // tick is left to the caller.
  std::vector<WithToken<AttributeDesignator>> chain;
  std::size_t accepted = 0;
  std::size_t resume = stream.get_current_index();
  while (stream.skip_if_kind(Kind::Tick)) {
    auto designator = stream.expect_attribute_designator();
    if (!designator) break;
    const bool type_attribute = is_type_attribute(ctx, designator->item);
    if (!type_attribute && !is_base_attribute(designator->item)) break;
    chain.push_back(std::move(designator).value());
    if (type_attribute) {
      accepted = chain.size();
      resume = stream.get_current_index();
    }
  }
  stream.set_current_index(resume);
  for (std::size_t i = 0; i < accepted; ++i) {
    const TokenSpan span(name.span.start_token, chain[i].token);
    WithTokenSpan<Name> attribute =
        with_span(Name::attribute(AttributeName{std::move(name), nullptr, std::move(chain[i]), nullptr}), span);
    name = std::move(attribute);
  }
  return name;
}

NameResult parse_attribute_suffix(ParsingContext& ctx, WithTokenSpan<Name> prefix,
                                  std::optional<WithTokenSpan<TypeMarkSignature>> signature) {
  TokenStream& stream = ctx.stream;
  auto designator = stream.expect_attribute_designator();
  if (!designator) {
    ctx.diagnostics.push(std::move(designator).error());
    return prefix;
  }
  TokenId end = designator->token;
  std::unique_ptr<WithTokenSpan<Expression>> argument;
  if (stream.skip_if_kind(Kind::LeftPar)) {
    const std::size_t after_left_par = stream.get_current_index();
    auto expr = parse_expression_with_precedence(ctx, 0);
    if (!expr) {
      stream.set_current_index(after_left_par);
      return make_err(std::move(expr).error());
    }
    auto right_par = stream.expect_kind(Kind::RightPar);
    if (!right_par) return make_err(std::move(right_par).error());
    end = *right_par;
    argument = std::make_unique<WithTokenSpan<Expression>>(std::move(expr).value());
  }
  const TokenSpan span(prefix.span.start_token, end);
  return with_span(Name::attribute(AttributeName{std::move(prefix), box_optional(std::move(signature)), std::move(designator).value(),
                                                 std::move(argument)}),
                   span);
}

ParseResult<std::vector<Ident>> parse_identifier_list(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  std::vector<Ident> idents;
  do {
    auto ident = stream.expect_ident();
    if (!ident) return make_err(std::move(ident).error());
    idents.push_back(std::move(ident).value());
  } while (stream.skip_if_kind(Kind::Comma));
  return idents;
}

std::optional<Diagnostic> read_declared_identifiers(ParsingContext& ctx, std::vector<WithDecl<Ident>>& idents) {
  TokenStream& stream = ctx.stream;
  do {
    auto ident = stream.expect_ident();
    if (!ident) return std::move(ident).error();
    idents.push_back(with_decl(std::move(ident).value()));
  } while (stream.skip_if_kind(Kind::Comma));
  trim_capacity(idents);
  return std::nullopt;
}

ParseResult<std::vector<WithTokenSpan<Name>>> parse_name_list(ParsingContext& ctx) {
  auto list = parse_separated_list<WithTokenSpan<Name>>(ctx, Kind::Comma, std::nullopt, Kind::Identifier, parse_name);
  if (!list) return make_err(std::move(list).error());
  return std::move(list->items);
}

ParseResult<Ident> expect_simple_name(const TokenAccess& access, WithTokenSpan<Name> name) {
  if (const WithRef<Designator>* designator = name.item.as_designator()) {
    if (const Symbol* symbol = designator->item.as_identifier()) return Ident{*symbol, name.span.start_token};
  }
  return make_err(Diagnostic(access.get_span(name.span), "Expected simple name", ErrorCode::SyntaxError));
}

}  // namespace zevrik
