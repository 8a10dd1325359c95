/// @file subtype_indication.cpp
/// @brief Subtype indications, resolution indications, constraints and ranges. A range is
/// told from a name only after a whole expression; a parenthesised constraint is tried as an
/// index constraint and, failing that, read again as a record constraint.
#include "syntax/subtype_indication.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "syntax/expression.h"
#include "syntax/names.h"
#include "syntax/nesting.h"

namespace zevrik {

namespace {

/// How many first elements of index constraints may enclose one another. The first element
/// is read speculatively (a failure reads it again as a record constraint), and a constraint
/// inside it (in an external name or an allocator) is speculative in turn, so the work doubles
/// with every such level; real code never nests them more than once or twice.
constexpr std::size_t kMaxSpeculativeConstraints = 8;

thread_local std::size_t speculative_constraints = 0;

/// Marks the speculative first element of an index constraint while it is read.
class SpeculativeConstraint {
 public:
  SpeculativeConstraint() { ++speculative_constraints; }
  ~SpeculativeConstraint() { --speculative_constraints; }
  SpeculativeConstraint(const SpeculativeConstraint&) = delete;
  SpeculativeConstraint& operator=(const SpeculativeConstraint&) = delete;

  static bool too_deep() { return speculative_constraints >= kMaxSpeculativeConstraints; }
};

/// Whether the name is a range attribute name (a'range, a'reverse_range(2)).
bool is_range_attribute(const Name& name) {
  const AttributeName* attribute = name.as_attribute();
  return attribute != nullptr && attribute->attr.item.as_range() != nullptr;
}

/// The constraint in parentheses read as a record constraint, from its "(" (already consumed).
ParseResult<WithTokenSpan<SubtypeConstraint>> parse_record_constraint_rest(ParsingContext& ctx, TokenId left_par) {
  TokenStream& stream = ctx.stream;
  SubtypeConstraint::Record record;
  while (true) {
    auto element = parse_record_element_constraint(ctx);
    if (!element) return make_err(std::move(element).error());
    record.elements.push_back(std::move(element).value());

    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::Comma) {
      stream.skip();
      continue;
    }
    if (token->kind == Kind::RightPar) {
      const TokenId right_par = stream.get_current_token_id();
      stream.skip();
      return with_span(SubtypeConstraint(std::move(record)), TokenSpan(left_par, right_par));
    }
    return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::RightPar, Kind::Comma}));
  }
}

/// A discrete range with the span from `first` to the last token it consumed, read into the
/// list that keeps it; nothing is left in the list on an error.
std::optional<Diagnostic> read_spanned_discrete_range(ParsingContext& ctx,
                                                      std::vector<WithTokenSpan<DiscreteRange>>& ranges) {
  const TokenId first = ctx.stream.get_current_token_id();
  WithTokenSpan<DiscreteRange>& range = ranges.emplace_back();
  TokenSpan own_span;
  if (auto error = read_discrete_range(ctx, range.item, own_span)) {
    ranges.pop_back();
    return error;
  }
  range.span = TokenSpan(first, ctx.stream.get_last_token_id());
  return std::nullopt;
}

/// The name-or-range step of a discrete range or an array index, turned into the range or a
/// type mark; `range_box` allows "type_mark range <>".
ParseResult<ArrayIndex> parse_discrete_range_or_index(ParsingContext& ctx, std::string_view context, bool range_box) {
  TokenStream& stream = ctx.stream;
  const TokenId first = stream.get_current_token_id();
  auto name_or_range = parse_name_or_range(ctx);
  if (!name_or_range) {
    // The nesting limit keeps its own message, so every caller can recognise it.
    if (is_nesting_error(name_or_range.error())) return make_err(std::move(name_or_range).error());
    return make_err(name_or_range.error().when(context));
  }

  if (auto* range = std::get_if<RangeExpression>(&name_or_range->item)) {
    return ArrayIndex(with_span(DiscreteRange(std::move(*range)), name_or_range->span));
  }
  auto type_mark =
      name_to_type_mark(ctx, WithTokenSpan<Name>{std::get<Name>(std::move(name_or_range->item)), name_or_range->span});
  if (!type_mark) return make_err(std::move(type_mark).error());

  std::optional<RangeExpression> constraint;
  if (stream.skip_if_kind(Kind::Range)) {
    if (range_box) {
      if (stream.skip_if_kind(Kind::BOX)) return ArrayIndex(std::move(type_mark).value());
    }
    auto range = parse_range(ctx);
    if (!range) return make_err(std::move(range).error());
    constraint.emplace(std::move(range->item));
  }
  return ArrayIndex(with_span(DiscreteRange(DiscreteSubtype{std::move(type_mark).value(), std::move(constraint)}),
                              TokenSpan(first, stream.get_last_token_id())));
}

/// Whether the parentheses at the cursor are followed by a tick: s(0)'subtype is a type mark
/// of its own, where t(0 to 3) is a type mark with its constraint. Only looks.
bool tick_after_parentheses(TokenStream& stream) {
  const std::size_t start = stream.get_current_index();
  std::size_t depth = 0;
  bool tick = false;
  for (const Token* token = stream.peek(); token != nullptr; stream.skip(), token = stream.peek()) {
    if (token->kind == Kind::LeftPar) {
      ++depth;
    } else if (token->kind == Kind::RightPar) {
      if (--depth == 0) {
        tick = stream.nth_kind_is(1, Kind::Tick);
        break;
      }
    } else if (token->kind == Kind::SemiColon) {
      break;
    }
  }
  stream.set_current_index(start);
  return tick;
}

/// A type mark that is a type attribute of an indexed or sliced name (s(0)'subtype), read
/// from `start`; none, with the cursor back where it was, for any other name.
std::optional<WithTokenSpan<Name>> parse_indexed_type_attribute(ParsingContext& ctx, std::size_t start) {
  TokenStream& stream = ctx.stream;
  const std::size_t after_selected = stream.get_current_index();
  stream.set_current_index(start);
  // Read quietly: a name that turns out not to be one is read again as a constrained type mark.
  DiagnosticList ignored;
  ParsingContext quiet(stream, ignored, ctx.standard);
  auto name = parse_name_to_type_attribute(quiet);
  if (name && ignored.empty()) {
    const AttributeName* attribute = name->item.as_attribute();
    if (attribute != nullptr && attribute->attr.item.as_type() != nullptr && attribute->expr == nullptr) {
      return std::move(name).value();
    }
  }
  stream.set_current_index(after_selected);
  return std::nullopt;
}

}  // namespace

std::optional<Diagnostic> read_subtype_indication(ParsingContext& ctx, SubtypeIndication& subtype) {
  TokenStream& stream = ctx.stream;
  // The parts are read into the node that keeps them: most subtype indications are a bare
  // type mark, which would otherwise pass through every level.
  if (stream.next_kind_is(Kind::LeftPar)) {
    auto element_resolution = parse_element_resolution(ctx);
    if (!element_resolution) return std::move(element_resolution).error();
    subtype.resolution = std::move(element_resolution).value();
    auto mark = parse_type_mark(ctx);
    if (!mark) return std::move(mark).error();
    subtype.type_mark = std::move(mark).value();
  } else {
    const std::size_t start = stream.get_current_index();
    // Read where it most often stays: the type mark.
    if (auto error = read_selected_name(ctx, subtype.type_mark.item, subtype.type_mark.span)) return error;
    std::optional<WithTokenSpan<Name>> indexed_attribute;
    if (stream.next_kind_is(Kind::LeftPar) && tick_after_parentheses(stream)) {
      indexed_attribute = parse_indexed_type_attribute(ctx, start);
    }
    if (indexed_attribute) {
      // s(0)'subtype: the attribute is the whole type mark.
      subtype.type_mark = std::move(*indexed_attribute);
    } else if (stream.next_kind_is(Kind::Identifier)) {
      // resolved std_ulogic: the first name is the resolution function.
      subtype.resolution = ResolutionIndication(ResolutionIndication::FunctionName{std::move(subtype.type_mark)});
      auto mark = parse_type_mark(ctx);
      if (!mark) return std::move(mark).error();
      subtype.type_mark = std::move(mark).value();
    } else if (stream.next_kind_is(Kind::Tick)) {
      auto mark = parse_type_mark_starting_with_name(ctx, std::move(subtype.type_mark));
      if (!mark) return std::move(mark).error();
      subtype.type_mark = std::move(mark).value();
    }
    // Else no attribute follows: the name is the type mark as it stands.
  }
  auto constraint = parse_optional_constraint(ctx);
  if (!constraint) return std::move(constraint).error();
  subtype.constraint = box_optional(std::move(constraint).value());
  return std::nullopt;
}

ParseResult<SubtypeIndication> parse_subtype_indication(ParsingContext& ctx) {
  // Every path returns this one result.
  ParseResult<SubtypeIndication> result(std::in_place);
  if (auto error = read_subtype_indication(ctx, result.value())) result = make_err(std::move(*error));
  return result;
}

ParseResult<ResolutionIndication> parse_element_resolution(ParsingContext& ctx) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());

  TokenStream& stream = ctx.stream;
  auto left_par = stream.expect_kind(Kind::LeftPar);
  if (!left_par) return make_err(std::move(left_par).error());
  if (stream.next_kind_is(Kind::LeftPar)) {
    // ((f)) t: the element resolution is itself an element or record resolution.
    auto nested = parse_element_resolution(ctx);
    if (!nested) return make_err(std::move(nested).error());
    auto right_par = stream.expect_kind(Kind::RightPar);
    if (!right_par) return make_err(std::move(right_par).error());
    return ResolutionIndication(ResolutionIndication::ArrayElement{
        {}, std::make_unique<ResolutionIndication>(std::move(nested).value()), TokenSpan(*left_par, *right_par)});
  }
  auto ident = stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());

  const Token* token = stream.peek();
  if (token == nullptr) return make_err(stream.eof_error());
  switch (token->kind) {
    case Kind::RightPar:
    case Kind::Dot: {
      const TokenSpan span = TokenSpan::single(ident->token);
      ResolutionIndication::ArrayElement element{with_span(Name(std::move(ident->item)), span), nullptr, {}};
      // A "." is listed among the expected tokens but no selected name is read after it.
      auto right_par = stream.expect_kind(Kind::RightPar);
      if (!right_par) return make_err(std::move(right_par).error());
      element.span = TokenSpan(*left_par, *right_par);
      return ResolutionIndication(std::move(element));
    }
    case Kind::Identifier:
    case Kind::LeftPar:
      break;
    default:
      return make_err(kinds_error(stream.pos_after_previous(*token),
                                  {Kind::Dot, Kind::RightPar, Kind::Identifier, Kind::LeftPar}));
  }

  ResolutionIndication::Record record;
  Ident element_ident = std::move(ident).value();
  while (true) {
    std::unique_ptr<ResolutionIndication> element_resolution;
    if (stream.next_kind_is(Kind::LeftPar)) {
      auto nested = parse_element_resolution(ctx);
      if (!nested) return make_err(std::move(nested).error());
      element_resolution = std::make_unique<ResolutionIndication>(std::move(nested).value());
    } else {
      auto function = parse_selected_name(ctx);
      if (!function) return make_err(std::move(function).error());
      element_resolution = std::make_unique<ResolutionIndication>(
          ResolutionIndication::FunctionName{std::move(function).value()});
    }
    record.elements.push_back(RecordElementResolution{std::move(element_ident), std::move(element_resolution)});

    const Token* next = stream.peek();
    if (next == nullptr) return make_err(stream.eof_error());
    if (next->kind == Kind::Comma) {
      stream.skip();
      auto next_ident = stream.expect_ident();
      if (!next_ident) return make_err(std::move(next_ident).error());
      element_ident = std::move(next_ident).value();
      continue;
    }
    if (next->kind == Kind::RightPar) {
      record.span = TokenSpan(*left_par, stream.get_current_token_id());
      stream.skip();
      return ResolutionIndication(std::move(record));
    }
    return make_err(kinds_error(stream.pos_after_previous(*next), {Kind::RightPar, Kind::Comma}));
  }
}

ParseResult<std::optional<WithTokenSpan<SubtypeConstraint>>> parse_optional_constraint(ParsingContext& ctx) {
  using Optional = std::optional<WithTokenSpan<SubtypeConstraint>>;
  TokenStream& stream = ctx.stream;
  const std::optional<Kind> kind = stream.peek_kind();
  if (kind == Kind::LeftPar) {
    auto constraint = parse_constraint(ctx);
    if (!constraint) return make_err(std::move(constraint).error());
    return Optional(std::move(constraint).value());
  }
  if (kind == Kind::Range) {
    const TokenId range_token = stream.get_current_token_id();
    stream.skip();
    auto range = parse_range(ctx);
    if (!range) return make_err(std::move(range).error());
    const TokenSpan span(range_token, range->span.end_token);
    return Optional(with_span(SubtypeConstraint(std::move(range->item)), span));
  }
  return Optional();
}

ParseResult<WithTokenSpan<SubtypeConstraint>> parse_constraint(ParsingContext& ctx) {
  NestingGuard guard(ctx);
  if (guard.exceeded()) return make_err(guard.error());

  TokenStream& stream = ctx.stream;
  auto left_par = stream.expect_kind(Kind::LeftPar);
  if (!left_par) return make_err(std::move(left_par).error());
  const std::size_t after_left_par = stream.get_current_index();

  // The index form first; when its first element does not fit, the same text is read again
  // as a record constraint and the index form's error is dropped.
  SubtypeConstraint::Array array;
  bool index_form = true;
  if (!stream.skip_if_kind(Kind::Open)) {
    if (SpeculativeConstraint::too_deep()) return make_err(nesting_error(ctx));
    SpeculativeConstraint speculative;
    if (auto error = read_spanned_discrete_range(ctx, array.ranges)) {
      if (is_nesting_error(*error)) return make_err(std::move(*error));
      index_form = false;
    }
  }
  if (index_form && !stream.at_end() && !stream.next_kind_is(Kind::Comma) && !stream.next_kind_is(Kind::RightPar)) {
    index_form = false;
  }
  if (!index_form) {
    array.ranges.clear();
    stream.set_current_index(after_left_par);
    return parse_record_constraint_rest(ctx, *left_par);
  }

  TokenId right_par = 0;
  while (true) {
    const Token* token = stream.peek();
    if (token == nullptr) return make_err(stream.eof_error());
    if (token->kind == Kind::Comma) {
      stream.skip();
      if (auto error = read_spanned_discrete_range(ctx, array.ranges)) return make_err(std::move(*error));
      continue;
    }
    if (token->kind == Kind::RightPar) {
      right_par = stream.get_current_token_id();
      stream.skip();
      break;
    }
    return make_err(kinds_error(stream.pos_after_previous(*token), {Kind::RightPar, Kind::Comma}));
  }

  auto element = parse_optional_constraint(ctx);
  if (!element) return make_err(std::move(element).error());
  TokenSpan span(*left_par, right_par);
  if (element->has_value()) {
    span = span.to((*element)->span);
    array.element_constraint = std::make_unique<WithTokenSpan<SubtypeConstraint>>(std::move(**element));
  }
  return with_span(SubtypeConstraint(std::move(array)), span);
}

ParseResult<ElementConstraint> parse_record_element_constraint(ParsingContext& ctx) {
  auto ident = ctx.stream.expect_ident();
  if (!ident) return make_err(std::move(ident).error());
  auto constraint = parse_constraint(ctx);
  if (!constraint) return make_err(std::move(constraint).error());
  return ElementConstraint{std::move(ident).value(),
                           std::make_unique<WithTokenSpan<SubtypeConstraint>>(std::move(constraint).value())};
}

namespace {

// `left`, or `left to right` / `left downto right`, each bound read into the box a range
// keeps it in, so a bound moves nowhere. On an error the stream is back before the bound
// that failed.
struct RangeBounds {
  std::unique_ptr<WithTokenSpan<Expression>> left;
  std::optional<Direction> direction;
  std::unique_ptr<WithTokenSpan<Expression>> right;
};

std::optional<Diagnostic> read_range_bounds(ParsingContext& ctx, RangeBounds& bounds) {
  TokenStream& stream = ctx.stream;
  const std::size_t start = stream.get_current_index();
  bounds.left = std::make_unique<WithTokenSpan<Expression>>();
  if (auto error = parse_expression_with_precedence_into(ctx, 0, bounds.left->item, bounds.left->span)) {
    stream.set_current_index(start);
    return error;
  }
  if (stream.skip_if_kind(Kind::To)) bounds.direction = Direction::Ascending;
  else if (stream.skip_if_kind(Kind::Downto)) bounds.direction = Direction::Descending;
  if (!bounds.direction) return std::nullopt;
  const std::size_t after_direction = stream.get_current_index();
  bounds.right = std::make_unique<WithTokenSpan<Expression>>();
  if (auto error = parse_expression_with_precedence_into(ctx, 0, bounds.right->item, bounds.right->span)) {
    stream.set_current_index(after_direction);
    return error;
  }
  return std::nullopt;
}

}  // namespace

ParseResult<WithTokenSpan<NameOrRange>> parse_name_or_range(ParsingContext& ctx) {
  RangeBounds bounds;
  if (auto error = read_range_bounds(ctx, bounds)) return make_err(std::move(*error));
  auto& left = bounds.left;
  if (bounds.direction) {
    const TokenSpan span = left->span.to(bounds.right->span);
    return with_span(
        NameOrRange(RangeExpression(RangeConstraint{*bounds.direction, std::move(left), std::move(bounds.right)})),
        span);
  }

  const TokenSpan span = left->span;
  if (Name* name = left->item.as_name()) {
    if (is_range_attribute(*name)) {
      auto attribute = std::move(std::get<std::unique_ptr<AttributeName>>(name->value));
      return with_span(NameOrRange(RangeExpression(std::move(attribute))), span);
    }
    return with_span(NameOrRange(std::move(*name)), span);
  }
  return make_err(Diagnostic(ctx.get_span(span), "Expected name or range", ErrorCode::SyntaxError));
}

ParseResult<WithTokenSpan<RangeExpression>> parse_range(ParsingContext& ctx) {
  auto name_or_range = parse_name_or_range(ctx);
  if (!name_or_range) return make_err(std::move(name_or_range).error());
  if (auto* range = std::get_if<RangeExpression>(&name_or_range->item)) {
    return with_span(std::move(*range), name_or_range->span);
  }
  return make_err(Diagnostic(ctx.get_span(name_or_range->span), "Expected range", ErrorCode::SyntaxError));
}

std::optional<Diagnostic> read_discrete_range(ParsingContext& ctx, DiscreteRange& range, TokenSpan& span) {
  // As parse_discrete_range_or_index without "range <>", built where the range stays: a
  // range is moved nowhere on its way into the tree.
  TokenStream& stream = ctx.stream;
  const TokenId first = stream.get_current_token_id();
  const auto in_context = [](Diagnostic error) {
    // The nesting limit keeps its own message, so every caller can recognise it.
    if (is_nesting_error(error)) return error;
    return error.when("parsing discrete_range");
  };
  RangeBounds bounds;
  if (auto error = read_range_bounds(ctx, bounds)) return in_context(std::move(*error));
  auto& left = bounds.left;
  if (bounds.direction) {
    span = left->span.to(bounds.right->span);
    range.value.emplace<RangeExpression>(
        RangeConstraint{*bounds.direction, std::move(left), std::move(bounds.right)});
    return std::nullopt;
  }

  Name* name = left->item.as_name();
  if (name == nullptr) {
    return in_context(Diagnostic(ctx.get_span(left->span), "Expected name or range", ErrorCode::SyntaxError));
  }
  if (is_range_attribute(*name)) {
    span = left->span;
    range.value.emplace<RangeExpression>(std::move(std::get<std::unique_ptr<AttributeName>>(name->value)));
    return std::nullopt;
  }
  auto type_mark = name_to_type_mark(ctx, WithTokenSpan<Name>{std::move(*name), left->span});
  if (!type_mark) return std::move(type_mark).error();
  std::optional<RangeExpression> constraint;
  if (stream.skip_if_kind(Kind::Range)) {
    auto constraint_range = parse_range(ctx);
    if (!constraint_range) return std::move(constraint_range).error();
    constraint.emplace(std::move(constraint_range->item));
  }
  range.value.emplace<DiscreteSubtype>(DiscreteSubtype{std::move(type_mark).value(), std::move(constraint)});
  span = TokenSpan(first, stream.get_last_token_id());
  return std::nullopt;
}

ParseResult<DiscreteRange> parse_discrete_range(ParsingContext& ctx) {
  ParseResult<DiscreteRange> result(std::in_place);
  TokenSpan span;
  if (auto error = read_discrete_range(ctx, *result, span)) result = make_err(std::move(*error));
  return result;
}

ParseResult<ArrayIndex> parse_array_index_constraint(ParsingContext& ctx) {
  return parse_discrete_range_or_index(ctx, "parsing array index constraint", true);
}

}  // namespace zevrik
