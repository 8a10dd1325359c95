/// @file concurrent_assignment.h
/// @brief Concurrent signal assignments (simple, conditional, selected) and concurrent
/// procedure calls.
#pragma once

#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// The statement after its target (taken over), with the cursor on the token after the
/// target: "<=" starts an assignment, ";" ends a procedure call; else "Expected '<=' or ';'".
ParseResult<ConcurrentStatement> parse_target_led_concurrent_statement(ParsingContext& ctx,
                                                                       WithTokenSpan<Target> target);

/// [guarded] [delay mechanism] waveforms ; with the cursor after "<=".
ParseResult<ConcurrentStatement> parse_concurrent_assignment(ParsingContext& ctx, WithTokenSpan<Target> target,
                                                             bool postponed = false);

/// The call that a target (whose ";" is already read) stands for: a call or indexed name
/// as it is, any other name with no parameters; an aggregate fails with "Expected procedure
/// call, got aggregate".
ParseResult<ConcurrentProcedureCall> parse_concurrent_procedure_call(ParsingContext& ctx, WithTokenSpan<Target> target,
                                                                     bool postponed);

/// with selector select target <= [guarded] [delay] waveform when choices {, ...} ; with the cursor on
/// "with".
ParseResult<ConcurrentSignalAssignment> parse_selected_signal_assignment(ParsingContext& ctx, bool postponed);

}  // namespace zevrik
