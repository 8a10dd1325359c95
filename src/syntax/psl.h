/// @file psl.h
/// @brief PSL embedded in VHDL-2008: its declarations and directives read as runs of
/// tokens up to their semicolon, which the analysis does not check.
#pragma once

#include "ast/declarations.h"
#include "ast/statements.h"
#include "syntax/tokens/tokenstream.h"

namespace zevrik {

/// Whether the current token starts a PSL declaration: property, sequence or default clock.
bool starts_psl_declaration(const TokenStream& stream);

/// Whether the current token starts a PSL directive: cover, assume, restrict, fairness, or an
/// assert that PSL words or operators show cannot be a VHDL assertion.
bool starts_psl_directive(const TokenStream& stream);

/// A PSL declaration up to and including its semicolon. Never fails: a missing semicolon is
/// reported once and the run ends before the word that ends the enclosing part (begin, end
/// or the start of another declaration), so the rest of the unit is read as usual.
WithTokenSpan<PslDeclaration> parse_psl_declaration(ParsingContext& ctx);

/// A PSL directive, read and recovered like a declaration.
WithTokenSpan<PslDirective> parse_psl_directive(ParsingContext& ctx);

/// "assert p;" of a property or sequence p declared among `declarations` is a PSL directive,
/// which only the declarations tell: such assertions among `statements` become one.
void mark_named_psl_directives(const DeclarativePart& declarations, ConcurrentStatements& statements);

}  // namespace zevrik
