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

/// What follows "prefix(": a slice, or a call or indexed name with its arguments, through ")".
/// No recovery here: every irregularity ends the name with an error.
NameResult parse_argument_part(ParsingContext& ctx, WithTokenSpan<Name> prefix, TokenId left_par) {
  TokenStream& stream = ctx.stream;
  if (auto right_par = stream.pop_if_kind(Kind::RightPar)) {
    return make_err(
        Diagnostic(ctx.get_span(left_par, *right_par), "Association list cannot be empty", ErrorCode::SyntaxError));
  }
  auto first = parse_association_element(ctx);
  if (!first) return make_err(std::move(first).error());

  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());

  switch (token->kind) {
    case Kind::To:
    case Kind::Downto: {
      const Direction direction = token->kind == Kind::To ? Direction::Ascending : Direction::Descending;
      stream.skip();
      const std::size_t after_direction = stream.get_current_index();
      auto right = parse_expression_with_precedence(ctx, 0);
      if (!right) {
        stream.set_current_index(after_direction);
        return make_err(std::move(right).error());
      }
      auto right_par = stream.expect_kind(Kind::RightPar);
      if (!right_par) return make_err(std::move(right_par).error());
      if (first->formal) {
        return make_err(Diagnostic(ctx.get_span(first->formal->span), "Expected expression", ErrorCode::SyntaxError));
      }
      Expression* left = first->actual.item.is_inertial() ? nullptr : first->actual.item.as_expression();
      if (left == nullptr) {
        return make_err(
            Diagnostic(ctx.get_pos(first->actual.span.start_token), "Expected expression", ErrorCode::SyntaxError));
      }
      const TokenSpan span(prefix.span.start_token, *right_par);
      WithTokenSpan<Expression> left_bound{std::move(*left), first->actual.span};
      RangeConstraint range = RangeConstraint::create(direction, std::move(left_bound), std::move(right).value());
      return with_span(Name::slice(std::move(prefix), DiscreteRange(std::move(range))), span);
    }

    case Kind::Range: {
      // A slice by a discrete subtype: a(integer range 0 to 3).
      const bool positional = !first->formal && !first->actual.item.is_inertial();
      Expression* mark = positional ? first->actual.item.as_expression() : nullptr;
      Name* mark_name = mark != nullptr ? mark->as_name() : nullptr;
      if (mark_name == nullptr) {
        return make_err(kinds_error(stream.pos_after_previous(*token),
                                    {Kind::Comma, Kind::To, Kind::Downto, Kind::RightPar}));
      }
      auto type_mark = name_to_type_mark(ctx, WithTokenSpan<Name>{std::move(*mark_name), first->actual.span});
      if (!type_mark) return make_err(std::move(type_mark).error());
      stream.skip();
      auto range = parse_range(ctx);
      if (!range) return make_err(std::move(range).error());
      auto right_par = stream.expect_kind(Kind::RightPar);
      if (!right_par) return make_err(std::move(right_par).error());
      const TokenSpan span(prefix.span.start_token, *right_par);
      DiscreteSubtype subtype{std::move(type_mark).value(), std::move(range->item)};
      return with_span(Name::slice(std::move(prefix), DiscreteRange(std::move(subtype))), span);
    }

    case Kind::RightPar: {
      const TokenId right_par = stream.get_current_token_id();
      stream.skip();
      const TokenSpan span(prefix.span.start_token, right_par);
      if (is_range_attribute_actual(*first)) {
        RangeExpression range(take_range_attribute(*first));
        return with_span(Name::slice(std::move(prefix), DiscreteRange(std::move(range))), span);
      }
      CallOrIndexed call{std::move(prefix), {}};
      call.parameters.items.push_back(std::move(first).value());
      return with_span(Name::call(std::move(call)), span);
    }

    case Kind::Comma: {
      CallOrIndexed call{std::move(prefix), {}};
      call.parameters.items.push_back(std::move(first).value());
      while (true) {
        call.parameters.tokens.push_back(stream.get_current_token_id());
        stream.skip();  // the comma
        auto next = parse_association_element(ctx);
        if (!next) return make_err(std::move(next).error());
        call.parameters.items.push_back(std::move(next).value());

        const Token* after = stream.peek();
        if (after == nullptr) return make_err(stream.eof_error());
        if (after->kind == Kind::Comma) continue;
        if (after->kind == Kind::RightPar) {
          const TokenSpan span(call.name.span.start_token, stream.get_current_token_id());
          stream.skip();
          trim_capacity(call.parameters.items);
          trim_capacity(call.parameters.tokens);
          return with_span(Name::call(std::move(call)), span);
        }
        return make_err(kinds_error(stream.pos_after_previous(*after), {Kind::Comma, Kind::RightPar}));
      }
    }

    default:
      return make_err(kinds_error(stream.pos_after_previous(*token),
                                  {Kind::Comma, Kind::To, Kind::Downto, Kind::RightPar}));
  }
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

/// The first part of a name, built in the result it is returned in: most names start with
/// an identifier, which needs none of the designator readers' wrapping.
NameResult start_name(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  if (const Token* token = stream.peek(); token != nullptr && token->kind == Kind::Identifier) {
    if (const Symbol* symbol = token->symbol()) {
      const TokenId t = stream.get_current_token_id();
      stream.skip();
      return WithTokenSpan<Name>{Name(*symbol), TokenSpan::single(t)};
    }
  }
  return stream.next_kind_is(Kind::LtLt) ? parse_external_name(ctx) : parse_name_prefix(ctx);
}

/// `parse_name` without the restore of the cursor. With `stop_at_type_attribute` the name
/// ends at its first 'subtype or 'element, leaving a parenthesis after it to the caller.
/// The name grows in the one result that every path returns, so it is never moved out.
NameResult parse_name_from_here(ParsingContext& ctx, bool stop_at_type_attribute) {
  TokenStream& stream = ctx.stream;
  NameResult result = start_name(ctx);
  if (!result) return result;

  while (true) {
    const std::optional<Kind> kind = stream.peek_kind();
    if (!kind) return result;
    switch (*kind) {
      case Kind::Tick: {
        // name'(...) is a qualified expression; the expression parser reads it.
        if (stream.nth_kind_is(1, Kind::LeftPar)) return result;
        stream.skip();
        if (stop_at_type_attribute) {
          const std::size_t designator_start = stream.get_current_index();
          auto designator = stream.expect_attribute_designator();
          if (designator && designator->item.as_type() != nullptr) {
            const TokenSpan span(result->span.start_token, designator->token);
            *result = WithTokenSpan<Name>{
                Name::attribute(AttributeName{std::move(*result), nullptr, std::move(designator).value(), nullptr}),
                span};
            return result;
          }
          stream.set_current_index(designator_start);
        }
        result = parse_attribute_suffix(ctx, std::move(*result), std::nullopt);
        if (!result) return result;
        break;
      }
      case Kind::LeftSquare: {
        const std::size_t left_square = stream.get_current_index();
        auto signature = parse_signature(ctx);
        if (!signature) {
          result = make_err(std::move(signature).error());
          return result;
        }
        if (!stream.skip_if_kind(Kind::Tick)) {
          // Not an attribute: the signature belongs to the caller (an alias, an instance).
          stream.set_current_index(left_square);
          return result;
        }
        result = parse_attribute_suffix(ctx, std::move(*result), std::move(signature).value());
        if (!result) return result;
        break;
      }
      case Kind::Dot: {
        stream.skip();
        // The common suffix, an identifier, goes straight into the selected name.
        if (const Token* token = stream.peek(); token != nullptr && token->kind == Kind::Identifier) {
          if (const Symbol* symbol = token->symbol()) {
            const TokenId t = stream.get_current_token_id();
            stream.skip();
            const TokenSpan span(result->span.start_token, t);
            *result = WithTokenSpan<Name>{Name::selected(std::move(*result), WithToken<Designator>{Designator(*symbol), t}),
                                          span};
            break;
          }
        }
        auto suffix = parse_suffix_designator(ctx);
        if (!suffix) {
          ctx.diagnostics.push(std::move(suffix).error());
          return result;
        }
        const TokenSpan span(result->span.start_token, suffix->token);
        if (std::holds_alternative<AllWord>(suffix->item)) {
          *result = WithTokenSpan<Name>{Name::selected_all(std::move(*result)), span};
        } else {
          WithToken<Designator> designator{std::get<Designator>(suffix->item), suffix->token};
          *result = WithTokenSpan<Name>{Name::selected(std::move(*result), designator), span};
        }
        break;
      }
      case Kind::LeftPar: {
        const TokenId left_par = stream.get_current_token_id();
        stream.skip();
        result = parse_argument_part(ctx, std::move(*result), left_par);
        if (!result) return result;
        break;
      }
      default:
        return result;
    }
  }
}

}  // namespace

NameResult parse_name(ParsingContext& ctx) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());
  const std::size_t start = ctx.stream.get_current_index();
  auto result = parse_name_from_here(ctx, false);
  if (!result) ctx.stream.set_current_index(start);
  return result;
}

NameResult parse_name_to_type_attribute(ParsingContext& ctx) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());
  const std::size_t start = ctx.stream.get_current_index();
  auto result = parse_name_from_here(ctx, true);
  if (!result) ctx.stream.set_current_index(start);
  return result;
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

NameResult parse_selected_name(ParsingContext& ctx) {
  TokenStream& stream = ctx.stream;
  auto first = parse_designator(ctx);
  if (!first) return make_err(std::move(first).error());
  // Every path returns this one result: the name grows in place, never moved out.
  NameResult result = WithTokenSpan<Name>{Name(first->item), TokenSpan::single(first->token)};
  while (stream.skip_if_kind(Kind::Dot)) {
    if (auto all = stream.pop_if_kind(Kind::All)) {
      const TokenSpan span(result->span.start_token, *all);
      *result = WithTokenSpan<Name>{Name::selected_all(std::move(*result)), span};
      continue;
    }
    auto suffix = parse_designator(ctx);
    if (!suffix) {
      result = make_err(std::move(suffix).error());
      return result;
    }
    const TokenSpan span(result->span.start_token, suffix->token);
    *result = WithTokenSpan<Name>{Name::selected(std::move(*result), *suffix), span};
  }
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
