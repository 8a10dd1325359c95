/// @file sequential.cpp
/// @brief Formatting of sequential statements.
#include <cstddef>
#include <type_traits>
#include <variant>

#include "formatting/formatter.h"

namespace zevrik {

namespace {

/// `with selector select ` (or `select? `) in front of a selected assignment's target.
template <typename T>
void format_selector_prefix(const Formatter& f, const SelectedValues<T>& selected, OutputBuffer& buffer) {
  // The words around the selector are not stored; they are found as its neighbours. With the
  // selector at token 8, with is 7, select is 9 and the question mark of a matching select is 10.
  const WithTokenSpan<Expression>& selector = selected.expression;
  f.write_token(selector.span.start_token - 1, buffer);
  buffer.push_space();
  f.format_expression(selector, buffer);
  buffer.push_space();
  f.write_token(selector.span.end_token + 1, buffer);
  // No space is pushed before the question mark, so `select?` stays one word.
  if (selected.matching) f.write_token(selector.span.end_token + 2, buffer);
  buffer.push_space();
}

/// A right-hand side of expressions: simple, conditional (when ... else) or selected.
void format_expression_right_hand(const Formatter& f, const AssignmentForm<WithTokenSpan<Expression>>& right_hand,
                                  OutputBuffer& buffer) {
  // Writes neither the target nor the closing semicolon. For a selected form the caller must
  // already have written the selector with format_selector_prefix, because that part stands before
  // the target.
  if (const auto* simple = right_hand.as_simple()) {
    f.format_expression(*simple, buffer);
  } else if (const auto* conditional = right_hand.as_conditional()) {
    // For `a when c else b when d else e` the first pass writes `a when c else `, the second `b
    // when d else `, and the e comes from else_value after the loop.
    for (const ConditionalBranch<WithTokenSpan<Expression>>& branch : conditional->branches) {
      f.format_expression(branch.value, buffer);
      buffer.push_space();
      f.write_token(branch.condition.span.start_token - 1, buffer);
      buffer.push_space();
      f.format_expression(branch.condition, buffer);
      const TokenId after = branch.condition.span.end_token + 1;
      // The else is looked up in the tokens because the last branch may have none. Then the
      // semicolon follows, and writing it here would duplicate the one from the caller.
      if (f.token_is(after, Kind::Else)) {
        buffer.push_space();
        f.write_token(after, buffer);
        buffer.push_space();
      }
    }
    // The loop has already written the else and the space in front of this value.
    if (conditional->else_value) f.format_expression(conditional->else_value->value, buffer);
  } else {
    // A right-hand side that is neither simple nor conditional must be selected, as the result of
    // as_selected is dereferenced unchecked.
    for (const ChoiceAlternative<WithTokenSpan<Expression>>& alternative : right_hand.as_selected()->alternatives) {
      f.format_expression(alternative.value, buffer);
      buffer.push_space();
      // The when stands before the first choice, so an alternative needs at least one choice.
      f.write_token(alternative.choices.front().span.start_token - 1, buffer);
      buffer.push_space();
      f.format_choices(alternative.choices, buffer);
      const TokenId after = alternative.span.end_token + 1;
      // The comma is written only where the source has one. After the last alternative comes the
      // semicolon, which the caller writes.
      if (f.token_is(after, Kind::Comma)) {
        f.write_token(after, buffer);
        buffer.push_space();
      }
    }
  }
}

/// `target <delimiter> ` of an assignment.
void format_target_and_delimiter(const Formatter& f, const WithTokenSpan<Target>& target, OutputBuffer& buffer) {
  // The delimiter, `:=` or `<=`, is taken from the token behind the target, so one helper serves
  // variables and signals. It leaves a trailing space, and callers go straight on with the
  // right-hand side.
  f.format_target(target, buffer);
  buffer.push_space();
  f.write_token(target.span.end_token + 1, buffer);
  buffer.push_space();
}

/// next and exit have the same shape.
template <typename Statement>
void format_loop_control(const Formatter& f, const Statement& statement, TokenSpan span, OutputBuffer& buffer) {
  // The label and the condition are independent of each other. Each pushes its own leading space,
  // so `next;`, `next outer;` and `next outer when c;` come out without stray spaces before the
  // semicolon.
  f.write_token(span.start_token, buffer);
  if (statement.loop_label) {
    buffer.push_space();
    f.write_token(statement.loop_label->item.token, buffer);
  }
  if (statement.condition) {
    buffer.push_space();
    f.write_token(statement.condition->span.start_token - 1, buffer);
    buffer.push_space();
    f.format_expression(*statement.condition, buffer);
  }
  f.write_token(span.end_token, buffer);
}

}  // namespace

void Formatter::format_sequential_statements(const SequentialStatements& statements, OutputBuffer& buffer) const {
  // An empty list writes nothing, not even a line break. Callers add the break before their
  // closing word themselves, so an empty body leaves no blank line.
  if (statements.empty()) return;
  buffer.increase_indent();
  buffer.line_break();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const LabeledSequentialStatement& statement = statements[i];
    // The first statement follows the plain break above. Later ones hand over the end of the
    // statement before them, which marks where the gap between the two begins in the source.
    if (i > 0) break_keeping_blank_lines(statements[i - 1].statement.span.end_token, buffer);
    if (statement.label) {
      write_token(statement.label->token, buffer);
      // The token behind the label is its colon, written without a space in between.
      write_token(statement.label->token + 1, buffer);
      buffer.push_space();
    }
    format_sequential_statement(statement.statement, buffer);
  }
  // No break follows the last statement. The caller breaks after the indent has dropped, so that
  // its end, else or elsif lands on the outer level.
  buffer.decrease_indent();
}

void Formatter::format_sequential_statement(const WithTokenSpan<SequentialStatement>& statement,
                                            OutputBuffer& buffer) const {
  // The span covers the whole statement including its semicolon. It belongs to the wrapper and not
  // to the item, which is why it is passed on to the formatters below.
  const TokenSpan span = statement.span;
  visit_deref(
      [&](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, WaitStatement>) {
          format_wait_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, AssertStatement>) {
          // The word assert and the semicolon are written here, around the shared part of the
          // statement.
          write_token(span.start_token, buffer);
          buffer.push_space();
          format_assert_statement(item, buffer);
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, ReportStatement>) {
          format_report_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, VariableAssignment>) {
          format_variable_assignment(item, span, buffer);
        } else if constexpr (std::is_same_v<T, SignalAssignment>) {
          format_signal_assignment(item, span, buffer);
        } else if constexpr (std::is_same_v<T, SignalForceAssignment>) {
          format_signal_force_assignment(item, span, buffer);
        } else if constexpr (std::is_same_v<T, SignalReleaseAssignment>) {
          format_signal_release_assignment(item, span, buffer);
        } else if constexpr (std::is_same_v<T, WithTokenSpan<CallOrIndexed>>) {
          // A call carries a span of its own that ends before the semicolon, so the two end tokens
          // differ and the semicolon is written separately.
          format_call_or_indexed(item.item, item.span.end_token, buffer);
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, IfStatement>) {
          format_if_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, CaseStatement>) {
          format_case_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, LoopStatement>) {
          format_loop_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, NextStatement> || std::is_same_v<T, ExitStatement>) {
          // Both types share this branch, and overload resolution picks the matching function.
          format_next_or_exit_statement(item, span, buffer);
        } else if constexpr (std::is_same_v<T, ReturnStatement>) {
          write_token(span.start_token, buffer);
          // A plain `return;` goes straight to the semicolon. Conditional values can only follow
          // an expression, so they are handled inside this test.
          if (item.expression) {
            buffer.push_space();
            format_expression(*item.expression, buffer);
            format_conditional_else(item.else_values, buffer);
          }
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, SequentialBlockStatement>) {
          format_sequential_block_statement(item, span, buffer);
        } else {
          // Makes the chain complete at compile time: a new statement type without a branch of its
          // own fails here instead of being written as null.
          static_assert(std::is_same_v<T, NullStatement>);
          write_tight_run(span.start_token, span.end_token, buffer);
        }
      },
      statement.item.value);
}

void Formatter::format_wait_statement(const WaitStatement& wait, TokenSpan span, OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  if (wait.sensitivity_clause) {
    buffer.push_space();
    // The word on directly follows wait when there is a sensitivity clause.
    write_token(span.start_token + 1, buffer);
    buffer.push_space();
    const auto& names = *wait.sensitivity_clause;
    for (std::size_t i = 0; i < names.size(); ++i) {
      format_name(names[i], buffer);
      const TokenId after = names[i].span.end_token + 1;
      // Commas are taken from the source. If none follows a name that is not the last, the branch
      // below still pushes a space, so that two names do not run together.
      if (token_is(after, Kind::Comma)) {
        write_token(after, buffer);
        buffer.push_space();
      } else if (i + 1 < names.size()) {
        buffer.push_space();
      }
    }
  }
  // The two optional clauses have the same shape, a word and an expression, and are written in the
  // order of the grammar: until before for. The loop holds pointers so that the clauses are not
  // copied.
  for (const auto* clause : {&wait.condition_clause, &wait.timeout_clause}) {
    if (!*clause) continue;
    buffer.push_space();
    // until or for is the token just before the clause's expression.
    write_token((*clause)->span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(**clause, buffer);
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_report_statement(const ReportStatement& report, TokenSpan span, OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  buffer.push_space();
  format_expression(report.report, buffer);
  if (report.severity) {
    buffer.push_space();
    // The word severity is the token before its expression.
    write_token(report.severity->span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(*report.severity, buffer);
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_variable_assignment(const VariableAssignment& assignment, TokenSpan span,
                                           OutputBuffer& buffer) const {
  // The selector of a selected assignment comes first in the text, although the tree keeps it in
  // the right-hand side: `with s select v := a when x, b when y;`.
  if (const auto* selected = assignment.right_hand_side.as_selected()) format_selector_prefix(*this, *selected, buffer);
  format_target_and_delimiter(*this, assignment.target, buffer);
  format_expression_right_hand(*this, assignment.right_hand_side, buffer);
  write_token(span.end_token, buffer);
}

void Formatter::format_signal_assignment(const SignalAssignment& assignment, TokenSpan span,
                                         OutputBuffer& buffer) const {
  if (const auto* selected = assignment.right_hand_side.as_selected()) {
    format_selector_prefix(*this, *selected, buffer);
  }
  format_target_and_delimiter(*this, assignment.target, buffer);
  // The delay mechanism stands between the delimiter and the values, as in `s <= transport a after
  // 1 ns;`, so it must be written before the right-hand side.
  if (assignment.delay_mechanism) {
    format_delay_mechanism(*assignment.delay_mechanism, buffer);
    buffer.push_space();
  }
  format_assignment_right_hand(assignment.right_hand_side, buffer);
  write_token(span.end_token, buffer);
}

void Formatter::format_signal_force_assignment(const SignalForceAssignment& assignment, TokenSpan span,
                                               OutputBuffer& buffer) const {
  if (const auto* selected = assignment.right_hand_side.as_selected()) format_selector_prefix(*this, *selected, buffer);
  format_target_and_delimiter(*this, assignment.target, buffer);
  // The position is counted from the target: if the target ends at token 10, the delimiter is 11,
  // force is 12 and an optional in or out is 13.
  const TokenId force = assignment.target.span.end_token + 2;
  write_token(force, buffer);
  buffer.push_space();
  if (assignment.force_mode) {
    write_token(force + 1, buffer);
    buffer.push_space();
  }
  format_expression_right_hand(*this, assignment.right_hand_side, buffer);
  write_token(span.end_token, buffer);
}

void Formatter::format_signal_release_assignment(const SignalReleaseAssignment& assignment, TokenSpan span,
                                                 OutputBuffer& buffer) const {
  format_target_and_delimiter(*this, assignment.target, buffer);
  // Counted as for force: the delimiter is one token behind the target, release two, and the
  // optional mode three.
  const TokenId release = assignment.target.span.end_token + 2;
  write_token(release, buffer);
  if (assignment.force_mode) {
    // The space goes before the mode, not after it, because the semicolon follows directly.
    buffer.push_space();
    write_token(release + 1, buffer);
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_if_statement(const IfStatement& statement, TokenSpan span, OutputBuffer& buffer) const {
  for (const ConditionalBranch<SequentialStatements>& branch : statement.conditionals.branches) {
    // The token before the condition is if for the first branch and elsif for later ones, so both
    // are written by the same line. The then is found behind the condition in the same way.
    write_token(branch.condition.span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(branch.condition, buffer);
    buffer.push_space();
    write_token(branch.condition.span.end_token + 1, buffer);
    format_sequential_statements(branch.value, buffer);
    // Puts the elsif, else or end that comes next on a line of its own, also when the branch has
    // no statements.
    buffer.line_break();
  }
  if (const auto& otherwise = statement.conditionals.else_value) {
    write_token(otherwise->else_token, buffer);
    format_sequential_statements(otherwise->value, buffer);
    buffer.line_break();
  }
  const TokenId last = span.end_token;
  // The end label is taken from the tokens, so one that did not match is still written.
  if (statement.end_label_pos || (token_is(last - 1, Kind::Identifier) && token_is(last - 2, Kind::If))) {
    write_token_run(last - 3, last - 1, buffer);
  } else {
    write_token(last - 2, buffer);
    buffer.push_space();
    write_token(last - 1, buffer);
  }
  write_token(last, buffer);
}

void Formatter::format_case_statement(const CaseStatement& statement, TokenSpan span, OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  // The question mark of a matching case directly follows the word case and is written without a
  // space.
  if (statement.matching) write_token(span.start_token + 1, buffer);
  buffer.push_space();
  format_expression(statement.expression, buffer);
  buffer.push_space();
  write_token(statement.expression.span.end_token + 1, buffer);
  // This level is for the when lines. The statements of an alternative go one level deeper, since
  // format_sequential_statements raises the indent itself.
  buffer.increase_indent();
  for (const ChoiceAlternative<SequentialStatements>& alternative : statement.alternatives) {
    // The break comes before each alternative because the statements of the one before leave none
    // behind.
    buffer.line_break();
    write_token(alternative.choices.front().span.start_token - 1, buffer);
    buffer.push_space();
    format_choices(alternative.choices, buffer);
    buffer.push_space();
    // The arrow follows the last choice, so the list of choices must not be empty.
    write_token(alternative.choices.back().span.end_token + 1, buffer);
    format_sequential_statements(alternative.value, buffer);
  }
  buffer.decrease_indent();
  buffer.line_break();
  write_token(statement.end_token, buffer);
  buffer.push_space();
  // Tracks the last word written after end, so that the test for a label works with and without
  // the question mark.
  TokenId last_word = statement.end_token + 1;
  write_token(last_word, buffer);
  if (statement.matching) write_token(++last_word, buffer);
  // A token left between the last word and the semicolon is the label. In `end case? lbl;` with
  // end at 30, last_word is 32 and the semicolon 34, so token 33 is written. Without the label the
  // semicolon is 33 and nothing is.
  if (last_word + 1 < span.end_token) {
    // The end label, also when it did not match the statement's.
    buffer.push_space();
    write_token(last_word + 1, buffer);
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_loop_statement(const LoopStatement& statement, TokenSpan span, OutputBuffer& buffer) const {
  // A bare loop has no scheme and starts directly with the word loop.
  if (statement.iteration_scheme) {
    if (const auto* loop_while = std::get_if<IterationScheme::While>(&statement.iteration_scheme->value)) {
      write_token(loop_while->condition.span.start_token - 1, buffer);
      buffer.push_space();
      format_expression(loop_while->condition, buffer);
    } else {
      const auto& loop_for = std::get<IterationScheme::For>(statement.iteration_scheme->value);
      const TokenId parameter = loop_for.parameter.tree.token;
      // Three tokens around the parameter: for, the name and in.
      write_token_run(parameter - 1, parameter + 1, buffer);
      buffer.push_space();
      format_discrete_range(loop_for.range, buffer);
    }
    // Separates the scheme from loop. It sits inside the test so that a bare loop gets no leading
    // space.
    buffer.push_space();
  }
  write_token(statement.loop_token, buffer);
  format_sequential_statements(statement.statements, buffer);
  buffer.line_break();
  // The run goes from end to the semicolon, so an end label in between is written with it.
  write_end_run(statement.end_token, span.end_token, buffer);
}

void Formatter::format_sequential_block_statement(const SequentialBlockStatement& block, TokenSpan span,
                                                  OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  if (block.is_token) {
    buffer.push_space();
    write_token(*block.is_token, buffer);
  }
  // format_declarations is called with the indent already raised, unlike
  // format_sequential_statements, which raises and lowers it on its own.
  buffer.increase_indent();
  format_declarations(block.declarations, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  // The begin is optional in the tree, so the token is tested before it is dereferenced.
  if (block.begin_token) write_token(*block.begin_token, buffer);
  format_sequential_statements(block.statements, buffer);
  buffer.line_break();
  write_end_run(block.end_token, span.end_token, buffer);
}

void Formatter::format_next_or_exit_statement(const NextStatement& statement, TokenSpan span,
                                              OutputBuffer& buffer) const {
  // The two overloads exist so that the caller can use one name for both types. The work is done
  // by the template they share.
  format_loop_control(*this, statement, span, buffer);
}

void Formatter::format_next_or_exit_statement(const ExitStatement& statement, TokenSpan span,
                                              OutputBuffer& buffer) const {
  format_loop_control(*this, statement, span, buffer);
}

}  // namespace zevrik
