/// @file expressions.cpp
/// @brief Formatting of expressions, names, choices, ranges, constraints, resolution
/// indications, signatures and subtype indications; all stay on the current line.
#include <vector>

#include "data/internal_error.h"
#include "formatting/formatter.h"

namespace zevrik {

namespace {

// The last token of a resolution indication, so a record resolution can find the comma
// after an element's resolution.
TokenId resolution_last_token(const ResolutionIndication& resolution) {
  // The variant's alternatives don't share a span that always reaches the closing token, so each
  // kind works out its own last token. An unresolved indication has no token to return;
  // format_resolution_indication writes nothing for one but asks for its last token when another
  // record element follows, so such an element must carry a real resolution.
  return visit_deref(
      [](const auto& r) -> TokenId {
        using T = std::decay_t<decltype(r)>;
        // A function name ends with its name. A flat (f) records the span of f alone, so its right
        // parenthesis is one token further on; the nested form ((f)) and the record form have
        // spans that already include their parentheses.
        if constexpr (std::is_same_v<T, ResolutionIndication::FunctionName>) return r.name.span.end_token;
        else if constexpr (std::is_same_v<T, ResolutionIndication::ArrayElement>)
          return r.nested ? r.span.end_token : r.name.span.end_token + 1;
        else if constexpr (std::is_same_v<T, ResolutionIndication::Record>) return r.span.end_token;
        else internal_error("An unresolved resolution indication has no tokens");
      },
      resolution.value);
}

}  // namespace

void Formatter::format_expression(const WithTokenSpan<Expression>& expr, OutputBuffer& buffer) const {
  format_expression(expr.item, expr.span, buffer);
}

// The node does not know its own tokens, so the caller passes the span. Aggregates and
// parenthesized expressions take their parentheses from its two ends, literals and names their
// first and last tokens. A binary expression ignores the span, because its operator and operands
// carry all the tokens it needs.
void Formatter::format_expression(const Expression& expr, TokenSpan span, OutputBuffer& buffer) const {
  // For a + b - c the tree is ((a + b) - c). The loop collects the minus, then the plus, and stops
  // with leftmost at a. Walking the chain backwards then writes a, + b and - c, which is source
  // order.
  if (const BinaryExpression* binary = expr.as_binary()) {
    // Operator chains are left-deep and may hold a hundred thousand terms: walk the left
    // spine in a loop and write the operators from the innermost outwards.
    std::vector<const BinaryExpression*> chain;
    const WithTokenSpan<Expression>* leftmost = nullptr;
    while (binary != nullptr) {
      chain.push_back(binary);
      leftmost = binary->left.get();
      binary = leftmost->item.as_binary();
    }
    // The loop ended because this operand is not binary, so the call goes straight to the visitor
    // below and the left spine adds no recursion.
    format_expression(*leftmost, buffer);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      buffer.push_space();
      write_token((*it)->op.token, buffer);
      buffer.push_space();
      // A right operand may be a binary expression too, as in a + b * c; it then builds a chain of
      // its own in the recursive call. Stack depth therefore grows with nesting on the right and
      // inside parentheses, not with the length of a chain.
      format_expression(*(*it)->right, buffer);
    }
    return;
  }
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, UnaryExpression>) {
          write_token(e.op.token, buffer);
          const Kind kind = token(e.op.token).kind;
          // A sign and the condition operator stick to their operand; not, abs and the
          // reduction operators are words.
          if (kind != Kind::Minus && kind != Kind::Plus && kind != Kind::QueQue) buffer.push_space();
          format_expression(*e.operand, buffer);
        } else if constexpr (std::is_same_v<T, Aggregate>) {
          // An aggregate's span includes its parentheses, while format_element_associations writes
          // just what lies between them, so both ends are written here.
          write_token(span.start_token, buffer);
          format_element_associations(e, buffer);
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, std::unique_ptr<QualifiedExpression>>) {
          format_name(e->type_mark, buffer);
          // The tick is the token right after the type mark. No parentheses are written here: they
          // belong to the operand, which is itself a parenthesized expression or an aggregate and
          // writes them from its own span.
          write_token(e->type_mark.span.end_token + 1, buffer);
          format_expression(e->expr, buffer);
        } else if constexpr (std::is_same_v<T, Name>) {
          format_name(e, span, buffer);
        } else if constexpr (std::is_same_v<T, Literal>) {
          // A literal can take more than one token: a physical literal such as 10 ns is a number
          // and a unit, and the run puts one space between them.
          write_token_run(span.start_token, span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, std::unique_ptr<WithTokenSpan<Allocator>>>) {
          // The allocator's span starts after the keyword new, so the keyword is found one token
          // before it.
          write_token(e->span.start_token - 1, buffer);
          buffer.push_space();
          // The allocated value is either a qualified expression, laid out as in the branch above
          // (new T'(x)), or a plain subtype indication (new T).
          if (const auto* qualified = std::get_if<QualifiedExpression>(&e->item.value)) {
            format_name(qualified->type_mark, buffer);
            write_token(qualified->type_mark.span.end_token + 1, buffer);
            format_expression(qualified->expr, buffer);
          } else {
            format_subtype_indication(std::get<SubtypeIndication>(e->item.value), buffer);
          }
        } else if constexpr (std::is_same_v<T, ParenthesizedExpression>) {
          write_token(span.start_token, buffer);
          format_expression(*e.expr, buffer);
          write_token(span.end_token, buffer);
        } else {
          internal_error("Binary expressions are written above");
        }
      },
      expr.value);
}

// Separators are not stored in the tree but found by position: the arrow is the token before a
// named element's expression, and the comma is the token after an element's span. Both hold only
// while the spans are exact, so a change to how spans are set must keep them so. An empty list
// writes nothing.
void Formatter::format_element_associations(const Aggregate& elements, OutputBuffer& buffer) const {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const auto& element = elements[i];
    if (const auto* positional = element.item.as_positional()) {
      format_expression(*positional, buffer);
    } else {
      const auto& named = *element.item.as_named();
      format_choices(named.choices, buffer);
      buffer.push_space();
      write_token(named.expr.span.start_token - 1, buffer);
      buffer.push_space();
      format_expression(named.expr, buffer);
    }
    if (i + 1 < elements.size()) {
      write_token(element.span.end_token + 1, buffer);
      buffer.push_space();
    }
  }
}

// An expression choice keeps its span beside it, so the overload with a separate span is used. A
// discrete range finds its tokens through its own parts. What remains is the keyword others, which
// has no node of its own and is copied from the span.
void Formatter::format_choice(const WithTokenSpan<Choice>& choice, OutputBuffer& buffer) const {
  if (const auto* expr = std::get_if<Expression>(&choice.item.value)) {
    format_expression(*expr, choice.span, buffer);
  } else if (const auto* range = std::get_if<DiscreteRange>(&choice.item.value)) {
    format_discrete_range(*range, buffer);
  } else {
    write_token_run(choice.span.start_token, choice.span.end_token, buffer);
  }
}

void Formatter::format_choices(const std::vector<WithTokenSpan<Choice>>& choices, OutputBuffer& buffer) const {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    format_choice(choices[i], buffer);
    if (i + 1 < choices.size()) {
      buffer.push_space();
      // The bar is the token after the choice's span. It gets a space on both sides, unlike the
      // comma between associations, which attaches to what precedes it.
      write_token(choices[i].span.end_token + 1, buffer);
      buffer.push_space();
    }
  }
}

void Formatter::format_name(const WithTokenSpan<Name>& name, OutputBuffer& buffer) const {
  format_name(name.item, name.span, buffer);
}

void Formatter::format_name(const Name& name, TokenSpan span, OutputBuffer& buffer) const {
  std::visit(
      [&](const auto& n) {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, WithRef<Designator>>) {
          // A plain designator is copied with nothing between its tokens, so a name whose span
          // covers several tokens stays in one piece.
          write_tight_run(span.start_token, span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, std::unique_ptr<SelectedName>>) {
          format_name(n->prefix, buffer);
          // The dot is reached from the suffix, not from the prefix: it is the token just before
          // the suffix token.
          write_token(n->suffix.token - 1, buffer);
          write_token(n->suffix.token, buffer);
        } else if constexpr (std::is_same_v<T, SelectedAllName>) {
          format_name(*n.prefix, buffer);
          // For prefix.all the span ends with the dot and the keyword all, so these are its last
          // two tokens.
          write_token(span.end_token - 1, buffer);
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, SliceName>) {
          format_name(*n.prefix, buffer);
          // The left parenthesis follows the prefix and the right one ends the whole slice's span.
          // The range between them writes neither.
          write_token(n.prefix->span.end_token + 1, buffer);
          format_discrete_range(*n.range, buffer);
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, std::unique_ptr<AttributeName>>) {
          format_attribute_name(*n, buffer);
        } else if constexpr (std::is_same_v<T, std::unique_ptr<CallOrIndexed>>) {
          // The closing parenthesis is not kept in the call node, so the end of the enclosing span
          // is handed on as the candidate for it.
          format_call_or_indexed(*n, span.end_token, buffer);
        } else {
          format_external_name(*n, span.start_token, span.end_token, buffer);
        }
      },
      name.value);
}

void Formatter::format_call_or_indexed(const CallOrIndexed& call, TokenId last_token, OutputBuffer& buffer) const {
  format_name(call.name, buffer);
  // A procedure call without parameters wraps its whole name (a slice, an attribute with an
  // argument), whose own parentheses the name has already written.
  const bool has_parentheses = token_is(call.name.span.end_token + 1, Kind::LeftPar);
  if (has_parentheses) write_token(call.name.span.end_token + 1, buffer);
  const auto& parameters = call.parameters;
  for (std::size_t i = 0; i < parameters.items.size(); ++i) {
    format_association_element(parameters.items[i], buffer);
    // The list stores its separators apart from its items. The last item normally has none after
    // it, so the index is checked against the separators and not against the items.
    if (i < parameters.tokens.size()) {
      write_token(parameters.tokens[i], buffer);
      buffer.push_space();
    }
  }
  // The first test matters when the name ends in a parenthesis of its own. For a wrapped a(1 to
  // 3), the token after the name is not a left parenthesis, yet last_token is the right
  // parenthesis that format_name has already written; testing last_token alone would write it
  // twice.
  if (has_parentheses && token_is(last_token, Kind::RightPar)) write_token(last_token, buffer);
}

void Formatter::format_attribute_name(const AttributeName& attribute, OutputBuffer& buffer) const {
  format_name(attribute.name, buffer);
  // A signature stands between the prefix and the tick, as in f[integer]'attr, so it has to be
  // written before the tick.
  if (attribute.signature) format_signature(*attribute.signature, buffer);
  write_token(attribute.attr.token - 1, buffer);
  write_token(attribute.attr.token, buffer);
  if (attribute.expr) {
    // The argument's span excludes the parentheses around it, so they are the tokens directly
    // before and after it.
    write_token(attribute.expr->span.start_token - 1, buffer);
    format_expression(*attribute.expr, buffer);
    write_token(attribute.expr->span.end_token + 1, buffer);
  }
}

void Formatter::format_external_name(const ExternalName& name, TokenId first_token, TokenId last_token,
                                     OutputBuffer& buffer) const {
  // An external name opens with the double angle bracket and the object class, which are the
  // span's first two tokens; its last token is the closing bracket. Each is set off by a space.
  write_token(first_token, buffer);
  buffer.push_space();
  write_token(first_token + 1, buffer);
  buffer.push_space();
  const WithTokenSpan<Name>& path_name = name.path.item.name();
  const TokenId name_start = path_name.span.start_token;
  if (const auto* relative = std::get_if<ExternalPath::Relative>(&name.path.item.value)) {
    // Each level up is two tokens, a caret and a dot, placed directly before the name. Counting k
    // down writes them from left to right: with two levels, the tokens at name_start - 4 and - 3
    // come first, then those at - 2 and - 1. With zero levels nothing is written.
    for (TokenId k = relative->up_levels; k >= 1; --k) {
      write_token(name_start - 2 * k, buffer);
      write_token(name_start - 2 * k + 1, buffer);
    }
  } else {
    // The other path forms have a single token in front of the name.
    write_token(name_start - 1, buffer);
  }
  format_name(path_name, buffer);
  buffer.push_space();
  write_token(name.colon_token, buffer);
  buffer.push_space();
  format_subtype_indication(name.subtype, buffer);
  buffer.push_space();
  write_token(last_token, buffer);
}

void Formatter::format_signature(const WithTokenSpan<TypeMarkSignature>& signature, OutputBuffer& buffer) const {
  write_token(signature.span.start_token, buffer);
  const auto& marks = signature.item.type_marks();
  // With a return mark, each parameter mark is followed by a space, the last one included, because
  // the keyword return comes next: [a, b return c]. Without parameter marks the loop is skipped
  // and the result is [return c].
  if (const WithTokenSpan<Name>* return_mark = signature.item.return_mark()) {
    for (std::size_t i = 0; i < marks.size(); ++i) {
      format_name(marks[i], buffer);
      if (i + 1 < marks.size()) write_token(marks[i].span.end_token + 1, buffer);
      buffer.push_space();
    }
    write_token(return_mark->span.start_token - 1, buffer);
    buffer.push_space();
    format_name(*return_mark, buffer);
  } else {
    for (const auto& mark : marks) {
      format_name(mark, buffer);
      // Here the space depends on the comma, so the last mark sits directly against the closing
      // bracket.
      if (token_is(mark.span.end_token + 1, Kind::Comma)) {
        write_token(mark.span.end_token + 1, buffer);
        buffer.push_space();
      }
    }
  }
  write_token(signature.span.end_token, buffer);
}

void Formatter::format_range(const RangeExpression& range, OutputBuffer& buffer) const {
  // A range can be given by an attribute, as in a'range. It then has no bounds or direction to
  // write.
  if (const AttributeName* attribute = range.as_attribute()) {
    format_attribute_name(*attribute, buffer);
    return;
  }
  const RangeConstraint& constraint = *range.as_range();
  format_expression(*constraint.left_expr, buffer);
  buffer.push_space();
  // The direction, to or downto, is not taken from the constraint node but from the token after
  // the left bound.
  write_token(constraint.left_expr->span.end_token + 1, buffer);
  buffer.push_space();
  format_expression(*constraint.right_expr, buffer);
}

void Formatter::format_discrete_range(const DiscreteRange& range, OutputBuffer& buffer) const {
  if (const DiscreteSubtype* discrete = range.as_discrete()) {
    format_name(discrete->type_mark, buffer);
    if (discrete->range) {
      buffer.push_space();
      // The token after the type mark is the keyword range. A discrete subtype without a range is
      // the type mark alone.
      write_token(discrete->type_mark.span.end_token + 1, buffer);
      buffer.push_space();
      format_range(*discrete->range, buffer);
    }
  } else {
    format_range(*range.as_range(), buffer);
  }
}

void Formatter::format_subtype_constraint(const WithTokenSpan<SubtypeConstraint>& constraint,
                                          OutputBuffer& buffer) const {
  const TokenSpan span = constraint.span;
  if (const RangeExpression* range = constraint.item.as_range()) {
    write_token(span.start_token, buffer);
    buffer.push_space();
    format_range(*range, buffer);
  } else if (const SubtypeConstraint::Array* array = constraint.item.as_array()) {
    write_token(span.start_token, buffer);
    // An array constraint without ranges still holds one token between its parentheses, the
    // keyword open, which is written from its position.
    if (array->ranges.empty()) write_token(span.start_token + 1, buffer);
    for (const auto& range : array->ranges) {
      format_discrete_range(range.item, buffer);
      if (token_is(range.span.end_token + 1, Kind::Comma)) {
        write_token(range.span.end_token + 1, buffer);
        buffer.push_space();
      }
    }
    if (array->element_constraint) {
      // The element constraint continues the chain of parentheses and ends it.
      write_token(array->element_constraint->span.start_token - 1, buffer);
      format_subtype_constraint(*array->element_constraint, buffer);
    } else {
      // Without an element constraint, the span's last token closes the index list. In (0 to 3)(7
      // downto 0) that last token belongs to the second group and is written by the recursive
      // call, so writing it here as well would double it.
      write_token(span.end_token, buffer);
    }
  } else {
    const SubtypeConstraint::Record& record = *constraint.item.as_record();
    write_token(span.start_token, buffer);
    for (const ElementConstraint& element : record.elements) {
      write_token(element.ident.token, buffer);
      // The element's constraint opens with its own parenthesis and attaches to the identifier,
      // giving (a(0 to 3), b(7 downto 0)).
      format_subtype_constraint(*element.constraint, buffer);
      if (token_is(element.constraint->span.end_token + 1, Kind::Comma)) {
        write_token(element.constraint->span.end_token + 1, buffer);
        buffer.push_space();
      }
    }
    write_token(span.end_token, buffer);
  }
}

void Formatter::format_resolution_indication(const ResolutionIndication& resolution, OutputBuffer& buffer) const {
  visit_deref(
      [&](const auto& r) {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, ResolutionIndication::FunctionName>) {
          format_name(r.name, buffer);
        } else if constexpr (std::is_same_v<T, ResolutionIndication::ArrayElement>) {
          if (r.nested) {
            // ((f)): the parentheses around the nested resolution, all tight.
            write_token(r.span.start_token, buffer);
            format_resolution_indication(*r.nested, buffer);
            write_token(r.span.end_token, buffer);
            return;
          }
          // In the flat form the span covers just the name, so the parentheses are the tokens on
          // either side of it.
          write_token(r.name.span.start_token - 1, buffer);
          format_name(r.name, buffer);
          write_token(r.name.span.end_token + 1, buffer);
        } else if constexpr (std::is_same_v<T, ResolutionIndication::Record>) {
          write_token(r.span.start_token, buffer);
          for (std::size_t i = 0; i < r.elements.size(); ++i) {
            const RecordElementResolution& element = r.elements[i];
            write_token(element.ident.token, buffer);
            buffer.push_space();
            format_resolution_indication(*element.resolution, buffer);
            if (i + 1 < r.elements.size()) {
              // The comma follows the element's resolution, whose end depends on its kind; taking
              // the name's end would hit the right parenthesis for an element such as a (f).
              write_token(resolution_last_token(*element.resolution) + 1, buffer);
              buffer.push_space();
            }
          }
          write_token(r.span.end_token, buffer);
        }
      },
      resolution.value);
}

void Formatter::format_subtype_indication(const SubtypeIndication& subtype, OutputBuffer& buffer) const {
  // An unresolved indication writes nothing, so without this test the line would get a stray space
  // before the type mark.
  if (!subtype.resolution.is_unresolved()) {
    format_resolution_indication(subtype.resolution, buffer);
    buffer.push_space();
  }
  format_name(subtype.type_mark, buffer);
  if (subtype.constraint) {
    // A range constraint starts with a keyword and needs the space, as in integer range 0 to 7.
    // Array and record constraints start with a parenthesis and attach to the type mark.
    if (subtype.constraint->item.as_range() != nullptr) buffer.push_space();
    format_subtype_constraint(*subtype.constraint, buffer);
  }
}

}  // namespace zevrik
