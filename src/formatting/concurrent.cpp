/// @file concurrent.cpp
/// @brief Formatting of concurrent statements, and of the waveforms, targets, delay mechanisms and
/// assertion parts that sequential statements share with them.
#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "formatting/formatter.h"

namespace zevrik {

namespace {

/// The label in front of a statement: the label, its colon attached, a space.
template <typename Statement>
void format_label(const Formatter& f, const Statement& statement, OutputBuffer& buffer) {
  // An unlabelled statement writes nothing, not even the space. The tree keeps only the label's
  // token; its colon is the token right after it.
  if (!statement.label) return;
  f.write_token(statement.label->token, buffer);
  f.write_token(statement.label->token + 1, buffer);
  buffer.push_space();
}

/// The closing `end generate [label];` of an if generate. The end label is read from the
/// tokens, so a repeated label is written even when it did not match the statement's.
void format_generate_end(const Formatter& f, TokenId last, OutputBuffer& buffer) {
  // `last` is the closing semicolon. With tokens end 10, generate 11, label 12 and semicolon 13,
  // the identifier at 12 and generate at 11 select the run 10 to 12. Without a label the semicolon
  // is 12, token 11 is no identifier, and 10 and 11 are written one by one. The bound keeps `last
  // - 3` from going below zero.
  if (last >= 3 && f.token_is(last - 1, Kind::Identifier) && f.token_is(last - 2, Kind::Generate)) {
    f.write_token_run(last - 3, last - 1, buffer);
  } else {
    f.write_token(last - 2, buffer);
    buffer.push_space();
    f.write_token(last - 1, buffer);
  }
  f.write_token(last, buffer);
}

}  // namespace

// Breaks the line before the first statement but not after the last, so a caller sets the
// indentation beforehand and breaks before its own closing keyword. An empty list leaves the
// buffer untouched, which puts that keyword on the line right after the opening one.
void Formatter::format_concurrent_statements(const ConcurrentStatements& statements, OutputBuffer& buffer) const {
  if (statements.empty()) return;
  buffer.line_break();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (i > 0) break_keeping_blank_lines(statements[i - 1].statement.span.end_token, buffer);
    // A label lies outside its statement's span, whose first token is already the statement's own,
    // so it has to be written before the dispatch.
    format_label(*this, statements[i], buffer);
    format_concurrent_statement(statements[i].statement, buffer);
  }
}

// Picks the formatter by the statement's type. Each branch accounts for the whole span, including
// the semicolon at its end token, so nothing may be added after the visit.
void Formatter::format_concurrent_statement(const WithTokenSpan<ConcurrentStatement>& statement,
                                            OutputBuffer& buffer) const {
  const TokenSpan span = statement.span;
  visit_deref(
      [&](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, ConcurrentProcedureCall>) {
          if (item.postponed) {
            write_token(span.start_token, buffer);
            buffer.push_space();
          }
          // The call is given its own end token, not the statement's, because the statement's is
          // the semicolon written next.
          format_call_or_indexed(item.call.item, item.call.span.end_token, buffer);
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, BlockStatement>) {
          format_block_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, ProcessStatement>) {
          format_process_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, ConcurrentAssertStatement>) {
          format_concurrent_assert_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, ConcurrentSignalAssignment>) {
          format_concurrent_signal_assignment(item, span, buffer);
        } else if constexpr (std::is_same_v<T, InstantiationStatement>) {
          format_instantiation_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, ForGenerateStatement>) {
          format_for_generate_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, IfGenerateStatement>) {
          format_if_generate_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, PslDirective>) {
          // A PSL directive goes back as source text instead of being laid out token by token.
          write_source_text(span, buffer);
        } else {
          // A statement type added to the variant without a branch above stops the build here
          // instead of being formatted as a case generate.
          static_assert(std::is_same_v<T, CaseGenerateStatement>);
          format_case_generate_statement(item, span, buffer);
        }
      },
      statement.item.value);
}

// Keeps the source order of a block: guard, `is`, header clauses, declarations, `begin`,
// statements, end. Header and declarations stand one level in, while `begin` and `end` return to
// the block's own level.
void Formatter::format_block_statement(const BlockStatement& block, TokenSpan span, OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  if (block.guard_condition) {
    // The guard's span excludes its parentheses. For `block (a)` with block at 5, the expression
    // is token 7 alone, so the opening parenthesis is 6 and the closing one 8.
    write_token(block.guard_condition->span.start_token - 1, buffer);
    format_expression(*block.guard_condition, buffer);
    const TokenId right = block.guard_condition->span.end_token + 1;
    // The parser accepts a guard without its closing parenthesis; write it only when present.
    if (token_is(right, Kind::RightPar)) write_token(right, buffer);
  }
  if (block.is_token) {
    buffer.push_space();
    write_token(*block.is_token, buffer);
  }
  buffer.increase_indent();
  const BlockHeader& header = block.header;
  if (header.generic_clause) {
    buffer.line_break();
    format_interface_list(*header.generic_clause, buffer);
  }
  if (header.generic_map) {
    buffer.line_break();
    format_map_aspect(*header.generic_map, buffer);
    // The map aspect's span stops before the semicolon that ends it in a block header, so that
    // token is written here. An instantiation has no such semicolon between its maps.
    write_token(header.generic_map->span.end_token + 1, buffer);
  }
  if (header.port_clause) {
    buffer.line_break();
    format_interface_list(*header.port_clause, buffer);
  }
  if (header.port_map) {
    buffer.line_break();
    format_map_aspect(*header.port_map, buffer);
    write_token(header.port_map->span.end_token + 1, buffer);
  }
  format_declarations(block.declarations, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_token(block.begin_token, buffer);
  buffer.increase_indent();
  format_concurrent_statements(block.statements, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(block.end_token, span.end_token, buffer);
}

// Writes the process head on one line, then declarations one level in, with `begin` and the end at
// the level of the process itself.
void Formatter::format_process_statement(const ProcessStatement& process, TokenSpan span,
                                         OutputBuffer& buffer) const {
  // The first token is `postponed` when the process has that word, and `process` is then the
  // second; otherwise the first token is `process` itself.
  write_token(span.start_token, buffer);
  if (process.postponed) {
    buffer.push_space();
    write_token(span.start_token + 1, buffer);
  }
  if (process.sensitivity_list) {
    const TokenSpan list_span = process.sensitivity_list->span;
    // The list's span includes both parentheses. Names are written one by one between them; a list
    // without names, such as `(all)`, is written as one tight run.
    if (const auto* names = process.sensitivity_list->item.names()) {
      write_token(list_span.start_token, buffer);
      for (std::size_t i = 0; i < names->size(); ++i) {
        const WithTokenSpan<Name>& name = (*names)[i];
        format_name(name, buffer);
        // Separators are read from the tokens. In `(clk, rst)` the token after `clk` is a comma
        // and gets a space after it; the one after `rst` is the closing parenthesis, which is left
        // for the write after the loop.
        const TokenId after = name.span.end_token + 1;
        if (token_is(after, Kind::Comma)) {
          write_token(after, buffer);
          buffer.push_space();
        } else if (i + 1 < names->size()) {
          // Names the parser took without a comma between them stay apart.
          buffer.push_space();
        }
      }
      write_token(list_span.end_token, buffer);
    } else {
      write_tight_run(list_span.start_token, list_span.end_token, buffer);
    }
  }
  if (process.is_token) {
    buffer.push_space();
    write_token(*process.is_token, buffer);
  }
  buffer.increase_indent();
  format_declarations(process.declarations, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_token(process.begin_token, buffer);
  // The level is not raised here, unlike for the statements of a block, so indenting the
  // sequential statements is left to this call.
  format_sequential_statements(process.statements, buffer);
  buffer.line_break();
  write_end_run(process.end_token, span.end_token, buffer);
}

// Adds what the shared assertion formatter leaves out: the optional `postponed`, the `assert`
// keyword and the final semicolon.
void Formatter::format_concurrent_assert_statement(const ConcurrentAssertStatement& assert, TokenSpan span,
                                                   OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  if (token_is(span.start_token, Kind::Postponed)) {
    buffer.push_space();
    write_token(span.start_token + 1, buffer);
  }
  buffer.push_space();
  format_assert_statement(assert.statement, buffer);
  write_token(span.end_token, buffer);
}

// Writes the condition and the optional parts only; the caller supplies `assert` before it and the
// semicolon after it.
void Formatter::format_assert_statement(const AssertStatement& assert, OutputBuffer& buffer) const {
  format_expression(assert.condition, buffer);
  // Report comes before severity, as VHDL orders them. Either may be absent, and each one's
  // keyword is the token just before its expression.
  for (const auto* part : {&assert.report, &assert.severity}) {
    if (!*part) continue;
    buffer.push_space();
    write_token((*part)->span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(**part, buffer);
  }
}

// Writes the parts in source order: `postponed`, the selected form's `with ... select`, target,
// arrow, `guarded`, delay mechanism, waveforms. Each optional part brings its own trailing space,
// so an absent one leaves no double space.
void Formatter::format_concurrent_signal_assignment(const ConcurrentSignalAssignment& assignment, TokenSpan span,
                                                    OutputBuffer& buffer) const {
  // postponed changes when the assignment runs; dropping it would change the design.
  if (assignment.postponed && token_is(span.start_token, Kind::Postponed)) {
    write_token(span.start_token, buffer);
    buffer.push_space();
  }
  if (const auto* selected = assignment.right_hand_side.as_selected()) {
    // The selector's keywords are found around its expression. In `with s select?` with `with` at
    // 0, the expression is 1, `select` is 2 and the question mark is 3, attached without a space.
    write_token(selected->expression.span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(selected->expression, buffer);
    buffer.push_space();
    write_token(selected->expression.span.end_token + 1, buffer);
    if (selected->matching) write_token(selected->expression.span.end_token + 2, buffer);
    buffer.push_space();
  }
  format_target(assignment.target, buffer);
  buffer.push_space();
  // The arrow directly follows the target, and `guarded`, if present, directly follows the arrow.
  const TokenId arrow = assignment.target.span.end_token + 1;
  write_token(arrow, buffer);
  buffer.push_space();
  // guarded makes the drivers follow the block's guard; dropping it would change the design.
  if (assignment.guarded && token_is(arrow + 1, Kind::Guarded)) {
    write_token(arrow + 1, buffer);
    buffer.push_space();
  }
  if (assignment.delay_mechanism) {
    format_delay_mechanism(*assignment.delay_mechanism, buffer);
    buffer.push_space();
  }
  format_assignment_right_hand(assignment.right_hand_side, buffer);
  write_token(span.end_token, buffer);
}

// A target is either a name or an aggregate, so once it is not a name the aggregate is
// dereferenced unchecked. The aggregate's span includes its parentheses, which are written around
// the associations.
void Formatter::format_target(const WithTokenSpan<Target>& target, OutputBuffer& buffer) const {
  if (const Name* name = target.item.as_name()) {
    format_name(*name, target.span, buffer);
    return;
  }
  write_token(target.span.start_token, buffer);
  format_element_associations(*target.item.as_aggregate(), buffer);
  write_token(target.span.end_token, buffer);
}

void Formatter::format_delay_mechanism(const WithTokenSpan<DelayMechanism>& delay, OutputBuffer& buffer) const {
  const TokenSpan span = delay.span;
  if (std::holds_alternative<DelayMechanism::Transport>(delay.item.value)) {
    write_token_run(span.start_token, span.end_token, buffer);
    return;
  }
  const auto& inertial = std::get<DelayMechanism::Inertial>(delay.item.value);
  // `reject 2 ns inertial` starts at `reject` and ends at `inertial`. Without a reject limit
  // `inertial` is the only word, so the end token serves both cases.
  if (inertial.reject) {
    write_token(span.start_token, buffer);
    buffer.push_space();
    format_expression(*inertial.reject, buffer);
    buffer.push_space();
  }
  write_token(span.end_token, buffer);
}

// Handles the simple, conditional and selected forms, all without line breaks of its own. The
// closing semicolon is left to the caller.
void Formatter::format_assignment_right_hand(const AssignmentForm<Waveform>& right_hand,
                                             OutputBuffer& buffer) const {
  if (const Waveform* simple = right_hand.as_simple()) {
    format_waveform(*simple, buffer);
  } else if (const auto* conditional = right_hand.as_conditional()) {
    for (const ConditionalBranch<Waveform>& branch : conditional->branches) {
      format_waveform(branch.value, buffer);
      buffer.push_space();
      write_token(branch.condition.span.start_token - 1, buffer);
      buffer.push_space();
      format_expression(branch.condition, buffer);
      // Each branch writes the `else` that follows it. For `a when c else b` the loop writes
      // everything up to `else`, and the final value adds only `b`; with no final value the last
      // condition ends the text.
      const TokenId after = branch.condition.span.end_token + 1;
      if (token_is(after, Kind::Else)) {
        buffer.push_space();
        write_token(after, buffer);
        buffer.push_space();
      }
    }
    if (conditional->else_value) format_waveform(conditional->else_value->value, buffer);
  } else {
    for (const ChoiceAlternative<Waveform>& alternative : right_hand.as_selected()->alternatives) {
      format_waveform(alternative.value, buffer);
      buffer.push_space();
      // `when` stands just before the first choice, so an alternative must have at least one
      // choice.
      write_token(alternative.choices.front().span.start_token - 1, buffer);
      buffer.push_space();
      format_choices(alternative.choices, buffer);
      // The last alternative has no comma after it, so no stray space is left before the
      // semicolon.
      const TokenId after = alternative.span.end_token + 1;
      if (token_is(after, Kind::Comma)) {
        write_token(after, buffer);
        buffer.push_space();
      }
    }
  }
}

void Formatter::format_waveform(const Waveform& waveform, OutputBuffer& buffer) const {
  const std::vector<WaveformElement>* elements = waveform.elements();
  // A waveform without an element list is the single word `unaffected`.
  if (elements == nullptr) {
    write_token(std::get<Waveform::Unaffected>(waveform.value).token, buffer);
    return;
  }
  for (std::size_t i = 0; i < elements->size(); ++i) {
    const WaveformElement& element = (*elements)[i];
    format_waveform_element(element, buffer);
    if (i + 1 == elements->size()) break;
    // The comma follows the element's last token, which depends on the delay: in `'1' after 2 ns,
    // '0'` it comes after `ns`, but in `'1', '0'` right after the value.
    const TokenId last = element.after ? element.after->span.end_token : element.value.span.end_token;
    write_token(last + 1, buffer);
    buffer.push_space();
  }
}

// Writes a value and its optional delay. The `after` keyword is the token before the delay
// expression.
void Formatter::format_waveform_element(const WaveformElement& element, OutputBuffer& buffer) const {
  format_expression(element.value, buffer);
  if (!element.after) return;
  buffer.push_space();
  write_token(element.after->span.start_token - 1, buffer);
  buffer.push_space();
  format_expression(*element.after, buffer);
}

// Writes the unit on the first line and each map on a line of its own, one level in. The label has
// already been written by the list formatter.
void Formatter::format_instantiation_statement(const InstantiationStatement& instance, TokenSpan span,
                                               OutputBuffer& buffer) const {
  const TokenId first = span.start_token;
  // The keyword is optional: `u1 : adder` names a component without one, and its first token
  // already belongs to the name.
  if (token_is(first, Kind::Entity) || token_is(first, Kind::Configuration) || token_is(first, Kind::Component)) {
    write_token(first, buffer);
    buffer.push_space();
  }
  format_name(instance.unit.name(), buffer);
  if (const auto* entity = std::get_if<InstantiatedUnit::Entity>(&instance.unit.value);
      entity != nullptr && entity->architecture) {
    // Only the architecture's identifier is kept, so the parentheses are its neighbours: `(rtl)`
    // is the run from one token before to one after.
    const TokenId architecture = entity->architecture->item.token;
    write_tight_run(architecture - 1, architecture + 1, buffer);
  }
  // The generic map precedes the port map. Indentation is raised and lowered within each turn, so
  // the level is unchanged whichever maps are present.
  for (const std::optional<MapAspect>* map : {&instance.generic_map, &instance.port_map}) {
    if (!*map) continue;
    buffer.increase_indent();
    buffer.line_break();
    format_map_aspect(**map, buffer);
    buffer.decrease_indent();
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_for_generate_statement(const ForGenerateStatement& generate, TokenSpan span,
                                              OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  buffer.push_space();
  // `in` has no token of its own in the tree; it is the one after the index name.
  const TokenId index = generate.index_name.tree.token;
  write_token(index, buffer);
  buffer.push_space();
  write_token(index + 1, buffer);
  buffer.push_space();
  format_discrete_range(generate.discrete_range, buffer);
  buffer.push_space();
  write_token(generate.generate_token, buffer);
  format_generate_body(generate.body, buffer);
  buffer.line_break();
  write_end_run(generate.end_token, span.end_token, buffer);
}

// Writes the `if` and `elsif` branches, then the `else` branch. Each ends with a line break, so
// the next keyword, or the closing `end generate`, starts its line without another break.
void Formatter::format_if_generate_statement(const IfGenerateStatement& generate, TokenSpan span,
                                             OutputBuffer& buffer) const {
  for (const ConditionalBranch<GenerateBody>& branch : generate.conditionals.branches) {
    // `if` or `elsif` is the token before the alternative label when there is one, as in `if fast
    // : c generate`, and otherwise the token before the condition.
    if (const auto& label = branch.value.alternative_label) {
      const TokenId token = label->tree.token;
      write_token(token - 1, buffer);
      buffer.push_space();
      write_token(token, buffer);
      write_token(token + 1, buffer);
    } else {
      write_token(branch.condition.span.start_token - 1, buffer);
    }
    buffer.push_space();
    format_expression(branch.condition, buffer);
    buffer.push_space();
    write_token(branch.condition.span.end_token + 1, buffer);
    format_generate_body(branch.value, buffer);
    buffer.line_break();
  }
  if (const auto& otherwise = generate.conditionals.else_value) {
    write_token(otherwise->else_token, buffer);
    buffer.push_space();
    // In `else slow : generate` the label is followed by the colon and then `generate`, at label +
    // 1 and label + 2. Without a label `generate` comes right after `else`.
    if (const auto& label = otherwise->value.alternative_label) {
      const TokenId token = label->tree.token;
      write_token(token, buffer);
      write_token(token + 1, buffer);
      buffer.push_space();
      write_token(token + 2, buffer);
    } else {
      write_token(otherwise->else_token + 1, buffer);
    }
    format_generate_body(otherwise->value, buffer);
    buffer.line_break();
  }
  format_generate_end(*this, span.end_token, buffer);
}

void Formatter::format_case_generate_statement(const CaseGenerateStatement& generate, TokenSpan span,
                                               OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  buffer.push_space();
  format_expression(generate.sels.expression, buffer);
  buffer.push_space();
  write_token(generate.sels.expression.span.end_token + 1, buffer);
  // Alternatives stand one level inside the case, and their bodies raise the level once more.
  buffer.increase_indent();
  for (const ChoiceAlternative<GenerateBody>& alternative : generate.sels.alternatives) {
    buffer.line_break();
    // `when` precedes the alternative label if there is one, as in `when a : "00" =>`, and
    // otherwise the first choice.
    if (const auto& label = alternative.value.alternative_label) {
      const TokenId token = label->tree.token;
      write_token(token - 1, buffer);
      buffer.push_space();
      write_token(token, buffer);
      write_token(token + 1, buffer);
      buffer.push_space();
    } else {
      write_token(alternative.choices.front().span.start_token - 1, buffer);
      buffer.push_space();
    }
    format_choices(alternative.choices, buffer);
    buffer.push_space();
    // The arrow is the token after the last choice, however many choices there are.
    write_token(alternative.choices.back().span.end_token + 1, buffer);
    format_generate_body(alternative.value, buffer);
  }
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(generate.end_token, span.end_token, buffer);
}

// Writes the part shared by all generate forms. Every piece begins with its own line break, so the
// caller must not break before the call but must break after it.
void Formatter::format_generate_body(const GenerateBody& body, OutputBuffer& buffer) const {
  // `begin` is written only along with a declarative part and stands at the caller's level,
  // between the declarations and the statements.
  if (body.declarations) {
    buffer.increase_indent();
    format_declarations(body.declarations->declarations, buffer);
    buffer.decrease_indent();
    buffer.line_break();
    write_token(body.declarations->begin_token, buffer);
  }
  buffer.increase_indent();
  format_concurrent_statements(body.statements, buffer);
  buffer.decrease_indent();
  // This is the alternative's own `end`, which is optional and separate from the `end generate`
  // that the caller writes.
  if (body.end_token) {
    buffer.line_break();
    write_token(*body.end_token, buffer);
    // The label is read from the tokens: one that did not match is not kept in the tree,
    // yet it is part of the source.
    TokenId last = *body.end_token;
    // `last` moves onto the label so that the semicolon is always the token after it: with `end`
    // at 20, a label is 21 and the semicolon 22; without a label the semicolon is 21.
    if (body.end_label || token_is(last + 1, Kind::Identifier)) {
      buffer.push_space();
      write_token(++last, buffer);
    }
    write_token(last + 1, buffer);
  }
}

}  // namespace zevrik
