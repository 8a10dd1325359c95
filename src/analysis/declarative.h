/// @file declarative.h
/// @brief Declarative parts: which declarations a region allows, incomplete types and their
/// full declarations, and the dispatch of each declaration to its analysis.
#pragma once

#include <optional>
#include <string_view>

#include "analysis/analysis_error.h"
#include "analysis/analyze_context.h"
#include "analysis/scope.h"
#include "ast/declarations.h"
#include "named_entity/any_ent.h"

namespace zevrik {

/// Analyses the declarations of one declarative part in source order, owned by `parent`.
StepResult analyze_declarative_part(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                                    DeclarativePart& declarations, DiagnosticHandler& diagnostics);

/// Analyses one declaration that is not a type or subtype declaration and declares what it
/// declares in `scope`.
StepResult analyze_declaration(AnalyzeContext& ctx, Scope& scope, const AnyEnt& parent,
                               WithTokenSpan<Declaration>& declaration, DiagnosticHandler& diagnostics);

/// The word a "... declaration not allowed here" message names a declaration by ("signal",
/// "subprogram body", ...); none for the kinds every region allows.
std::optional<std::string_view> declaration_word(const Declaration& declaration);

/// Whether a region owned by `parent` allows the declaration.
bool is_allowed_in(const AnyEnt& parent, const Declaration& declaration);

/// Whether a package declared inside a declarative part, which enters only its own region,
/// may declare `designator`. A lookup or selection that finds nothing is then no proof the
/// name is missing, and is not reported.
bool may_declare_unanalysed(const DesignRoot& root, const Designator& designator);

/// Whether a failed lookup is worth reporting: a conflict always; a missing name unless
/// `may_declare_unanalysed`.
bool lookup_failure_is_known(const AnalyzeContext& ctx, const LookupError& error);

/// `may_declare_unanalysed` for the designator of an overloaded name: then no choice among
/// the visible overloads, and no miss, proves anything.
bool overloads_may_be_unanalysed(AnalyzeContext& ctx, const Designator& designator);

/// What `designator` denotes in `scope`; none when nothing does, reported at `span` when
/// the failure is worth reporting.
std::optional<NamedEntities> lookup_or_report(AnalyzeContext& ctx, Scope& scope, const Designator& designator,
                                              TokenSpan span, DiagnosticHandler& diagnostics);
/// The failure half of `lookup_or_report`: what a failed lookup still denotes, else none,
/// reported when worth it.
std::optional<NamedEntities> recover_or_report(AnalyzeContext& ctx, const Scope& scope, const LookupError& error,
                                               TokenSpan span, DiagnosticHandler& diagnostics);

/// Resolves the names of a PSL text where the scope sees them and reports nothing: PSL is
/// not checked, but what it uses must count as used.
void resolve_psl_names(Scope& scope, std::vector<WithRef<Ident>>& names);

}  // namespace zevrik
