/// @file assignment.h
/// @brief Sequential statements that start with a target: variable, signal, force and
/// release assignments and procedure calls, their selected forms, and the conditional and
/// selected right-hand sides shared with the concurrent signal assignments.
#pragma once

#include <optional>

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The statement after its target (taken over), with the cursor on the token after the
/// target: "<=" (signal, force or release assignment), ":=" (variable assignment) or ";"
/// (procedure call); else "Expected ':=', '<=' or ';'". Consumes the closing ";".
ParseResult<SequentialStatement> parse_target_led_sequential_statement(ParsingContext& ctx,
                                                                       WithTokenSpan<Target> target);

/// waveform [when condition {else waveform when condition} [else waveform]] ; as a Simple
/// or Conditional form. A simple form missing its ";" is reported, not failed.
ParseResult<AssignmentForm<Waveform>> parse_conditional_waveforms(ParsingContext& ctx);

/// As parse_conditional_waveforms, with expressions as the values.
ParseResult<AssignmentForm<WithTokenSpan<Expression>>> parse_conditional_expressions(ParsingContext& ctx);

/// waveform when choices {, waveform when choices} ; after "with selector select target <=".
ParseResult<SelectedValues<Waveform>> parse_selected_waveforms(ParsingContext& ctx, WithTokenSpan<Expression> selector);

/// As parse_selected_waveforms, with expressions as the values.
ParseResult<SelectedValues<WithTokenSpan<Expression>>> parse_selected_expressions(ParsingContext& ctx,
                                                                                  WithTokenSpan<Expression> selector);

/// in or out after force or release; none, with nothing consumed, for any other token.
ParseResult<std::optional<ForceMode>> parse_force_mode(ParsingContext& ctx);

/// with selector select target (<= [force [mode]] | <= [delay] | :=) selected values ;
/// with the cursor on "with".
ParseResult<SequentialStatement> parse_selected_assignment(ParsingContext& ctx);

}  // namespace zevrik
