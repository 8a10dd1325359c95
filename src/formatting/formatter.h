/// @file formatter.h
/// @brief The formatter: writes a parsed design file back as VHDL text, one design unit at a
/// time, from the tokens the syntax tree refers to.
#pragma once

#include <string>
#include <vector>

#include "ast/any_design_unit.h"
#include "formatting/buffer.h"
#include "syntax/design_unit.h"
#include "syntax/tokens/token.h"
#include "syntax/tokens/token_buffer.h"

namespace zevrik {

/// The formatted text of every design unit of the file, in order, separated by one empty
/// line; comments after the file's last token end the text. An empty file gives "". The text
/// is Latin-1 bytes, as the file is read, so it can be written to disk as it is.
std::string format_design_file(const DesignFile& file);

/// A read-only view of one design unit's tokens through which every construct is written.
/// Each method takes the node to write and the buffer; none fails on a parsed tree.
class Formatter {
 public:
  /// `tokens` is the unit's own token list; it must outlive the formatter.
  explicit Formatter(const UnitTokens& tokens) : tokens_(tokens) {}

  // ---- primitives ----
  /// The token with this id; an id outside the list is an internal error.
  const Token& token(TokenId id) const;
  /// Whether the token with this id exists and has this kind.
  bool token_is(TokenId id, Kind kind) const;
  /// Writes one token with its comments.
  void write_token(TokenId id, OutputBuffer& buffer) const;
  /// Tokens a..b with one space after each but the last.
  void write_token_run(TokenId first, TokenId last, OutputBuffer& buffer) const;
  /// Tokens a..b-1 as a token run, then b attached (end ... ;).
  void write_end_run(TokenId first, TokenId last, OutputBuffer& buffer) const;
  /// The source text from the first token of the span to its last as it stands (PSL, which
  /// is not read), with the first's leading and the last's trailing comments.
  void write_source_text(TokenSpan span, OutputBuffer& buffer) const;
  /// Tokens a..b with nothing between them.
  void write_tight_run(TokenId first, TokenId last, OutputBuffer& buffer) const;
  /// A line break that keeps the source's blank lines between `token` and the next token
  /// (or its first leading comment).
  void break_keeping_blank_lines(TokenId token, OutputBuffer& buffer) const;
  /// a, b, c: each identifier, followed by the comma after it and a space when there is one.
  void format_ident_list(const std::vector<WithDecl<Ident>>& idents, OutputBuffer& buffer) const;
  void format_ident_list(const std::vector<WithRef<Ident>>& idents, OutputBuffer& buffer) const;

  // ---- design units (formatter.cpp, design_units.cpp, configurations.cpp) ----
  /// Dispatches by kind; a unit that is not the last is followed by one empty line.
  void format_any_design_unit(const AnyDesignUnit& unit, OutputBuffer& buffer, bool is_last) const;
  void format_context_clause(const ContextClause& clause, OutputBuffer& buffer) const;
  /// A use clause (also as a declaration).
  void format_use_clause(const WithTokenSpan<UseClause>& clause, OutputBuffer& buffer) const;
  /// A context reference, written like a use clause.
  void format_use_clause(const WithTokenSpan<ContextReference>& clause, OutputBuffer& buffer) const;
  void format_library_clause(const WithTokenSpan<LibraryClause>& clause, OutputBuffer& buffer) const;
  void format_entity(const EntityDeclaration& entity, OutputBuffer& buffer) const;
  void format_architecture(const ArchitectureBody& architecture, OutputBuffer& buffer) const;
  void format_package_declaration(const PackageDeclaration& package, OutputBuffer& buffer) const;
  void format_package_body(const PackageBody& body, OutputBuffer& buffer) const;
  /// A package instantiation, as a unit or as a declaration.
  void format_package_instantiation(const PackageInstantiation& instance, OutputBuffer& buffer) const;
  void format_context_declaration(const ContextDeclaration& context, OutputBuffer& buffer) const;
  void format_configuration(const ConfigurationDeclaration& configuration, OutputBuffer& buffer) const;
  void format_block_configuration(const BlockConfiguration& block, OutputBuffer& buffer) const;
  void format_component_configuration(const ComponentConfiguration& component, OutputBuffer& buffer) const;
  void format_component_specification(const ComponentSpecification& spec, OutputBuffer& buffer) const;
  void format_binding_indication(const BindingIndication& binding, OutputBuffer& buffer) const;
  void format_vunit_binding_indication(const VUnitBindingIndication& binding, OutputBuffer& buffer) const;
  /// A configuration specification (a declaration).
  void format_configuration_specification(const ConfigurationSpecification& spec, OutputBuffer& buffer) const;

  // ---- expressions, names, subtype indications (expressions.cpp); all stay on one line ----
  void format_expression(const WithTokenSpan<Expression>& expr, OutputBuffer& buffer) const;
  /// An expression whose span is kept beside it (choices, actuals).
  void format_expression(const Expression& expr, TokenSpan span, OutputBuffer& buffer) const;
  /// The contents of an aggregate or an aggregate target, without its parentheses.
  void format_element_associations(const Aggregate& elements, OutputBuffer& buffer) const;
  void format_choice(const WithTokenSpan<Choice>& choice, OutputBuffer& buffer) const;
  /// The choices of an alternative separated by " | ".
  void format_choices(const std::vector<WithTokenSpan<Choice>>& choices, OutputBuffer& buffer) const;
  void format_name(const WithTokenSpan<Name>& name, OutputBuffer& buffer) const;
  void format_name(const Name& name, TokenSpan span, OutputBuffer& buffer) const;
  /// `last_token` is the last token of the enclosing span: its right parenthesis, if any.
  void format_call_or_indexed(const CallOrIndexed& call, TokenId last_token, OutputBuffer& buffer) const;
  void format_attribute_name(const AttributeName& attribute, OutputBuffer& buffer) const;
  void format_external_name(const ExternalName& name, TokenId first_token, TokenId last_token,
                            OutputBuffer& buffer) const;
  void format_signature(const WithTokenSpan<TypeMarkSignature>& signature, OutputBuffer& buffer) const;
  void format_range(const RangeExpression& range, OutputBuffer& buffer) const;
  void format_discrete_range(const DiscreteRange& range, OutputBuffer& buffer) const;
  void format_subtype_constraint(const WithTokenSpan<SubtypeConstraint>& constraint, OutputBuffer& buffer) const;
  void format_resolution_indication(const ResolutionIndication& resolution, OutputBuffer& buffer) const;
  /// [resolution ]type_mark[ range ...|(...)], the one way every caller writes it.
  void format_subtype_indication(const SubtypeIndication& subtype, OutputBuffer& buffer) const;

  // ---- interface lists and map aspects (interfaces.cpp) ----
  /// A generic clause, port clause or parameter list, one element per line.
  void format_interface_list(const InterfaceList& list, OutputBuffer& buffer) const;
  void format_interface_declaration(const InterfaceDeclaration& declaration, OutputBuffer& buffer) const;
  void format_interface_object_declaration(const InterfaceObjectDeclaration& declaration, OutputBuffer& buffer) const;
  void format_interface_file_declaration(const InterfaceFileDeclaration& declaration, OutputBuffer& buffer) const;
  void format_interface_subprogram_declaration(const InterfaceSubprogramDeclaration& declaration,
                                               OutputBuffer& buffer) const;
  void format_interface_package_declaration(const InterfacePackageDeclaration& declaration,
                                            OutputBuffer& buffer) const;
  void format_simple_mode_indication(const SimpleModeIndication& mode, OutputBuffer& buffer) const;
  void format_mode_view_indication(const ModeViewIndication& mode, OutputBuffer& buffer) const;
  /// A generic or port map, one association per line.
  void format_map_aspect(const MapAspect& map, OutputBuffer& buffer) const;
  /// The same for a list whose first and last tokens are given apart.
  void format_map_aspect(const SeparatedList<AssociationElement>& list, TokenSpan span, OutputBuffer& buffer) const;
  void format_association_element(const AssociationElement& element, OutputBuffer& buffer) const;

  // ---- declarations, types, subprograms, statements (declarations.cpp ... sequential.cpp) ----
  /// One declaration per line, blank lines kept; the caller indents around it.
  void format_declarations(const DeclarativePart& declarations, OutputBuffer& buffer) const;
  void format_declaration(const WithTokenSpan<Declaration>& declaration, OutputBuffer& buffer) const;
  void format_component_declaration(const ComponentDeclaration& component, OutputBuffer& buffer) const;
  void format_object_declaration(const ObjectDeclaration& object, TokenSpan span, OutputBuffer& buffer) const;
  /// " when c else v" for each alternative of a conditional value.
  void format_conditional_else(const std::vector<ConditionalElse>& alternatives, OutputBuffer& buffer) const;
  void format_file_declaration(const FileDeclaration& file, TokenSpan span, OutputBuffer& buffer) const;
  void format_attribute_declaration(const AttributeDeclaration& attribute, TokenSpan span,
                                    OutputBuffer& buffer) const;
  void format_attribute_specification(const AttributeSpecification& attribute, TokenSpan span,
                                      OutputBuffer& buffer) const;
  void format_alias_declaration(const AliasDeclaration& alias, TokenSpan span, OutputBuffer& buffer) const;
  void format_mode_view_declaration(const ModeViewDeclaration& view, OutputBuffer& buffer) const;
  void format_mode_view_element(const ElementMode& mode, OutputBuffer& buffer) const;
  void format_disconnection_specification(const DisconnectionSpecification& disconnection, TokenSpan span,
                                          OutputBuffer& buffer) const;
  void format_group_template_declaration(const GroupTemplateDeclaration& group, TokenSpan span,
                                         OutputBuffer& buffer) const;
  void format_group_declaration(const GroupDeclaration& group, TokenSpan span, OutputBuffer& buffer) const;

  void format_type_declaration(const TypeDeclaration& declaration, OutputBuffer& buffer) const;
  /// `first` and `last` are the definition's first and last tokens.
  void format_type_definition(const TypeDefinition& definition, TokenId first, TokenId last,
                              OutputBuffer& buffer) const;
  void format_physical_type_definition(const PhysicalTypeDeclaration& physical, TokenId first, TokenId last,
                                       OutputBuffer& buffer) const;
  void format_array_type_definition(const TypeDefinition::Array& array, TokenId first, TokenId last,
                                    OutputBuffer& buffer) const;
  void format_record_type_definition(const TypeDefinition::Record& record, TokenId first, TokenId last,
                                     OutputBuffer& buffer) const;
  void format_element_declaration(const WithTokenSpan<ElementDeclaration>& element, OutputBuffer& buffer) const;
  void format_protected_type_declaration(const ProtectedTypeDeclaration& protected_type, TokenId first,
                                         TokenId last, OutputBuffer& buffer) const;

  void format_subprogram_specification(const SubprogramSpecification& specification, OutputBuffer& buffer) const;
  void format_function_specification(const FunctionSpecification& specification, OutputBuffer& buffer) const;
  void format_subprogram_body(const SubprogramBody& body, OutputBuffer& buffer) const;
  void format_subprogram_instantiation(const SubprogramInstantiation& instance, OutputBuffer& buffer) const;

  /// One statement per line, labels in front, blank lines kept; the caller sets the level.
  void format_concurrent_statements(const ConcurrentStatements& statements, OutputBuffer& buffer) const;
  void format_concurrent_statement(const WithTokenSpan<ConcurrentStatement>& statement, OutputBuffer& buffer) const;
  void format_block_statement(const BlockStatement& block, TokenSpan span, OutputBuffer& buffer) const;
  void format_process_statement(const ProcessStatement& process, TokenSpan span, OutputBuffer& buffer) const;
  void format_concurrent_assert_statement(const ConcurrentAssertStatement& assert, TokenSpan span,
                                          OutputBuffer& buffer) const;
  void format_concurrent_signal_assignment(const ConcurrentSignalAssignment& assignment, TokenSpan span,
                                           OutputBuffer& buffer) const;
  void format_instantiation_statement(const InstantiationStatement& instance, TokenSpan span,
                                      OutputBuffer& buffer) const;
  void format_for_generate_statement(const ForGenerateStatement& generate, TokenSpan span,
                                     OutputBuffer& buffer) const;
  void format_if_generate_statement(const IfGenerateStatement& generate, TokenSpan span, OutputBuffer& buffer) const;
  void format_case_generate_statement(const CaseGenerateStatement& generate, TokenSpan span,
                                      OutputBuffer& buffer) const;
  void format_generate_body(const GenerateBody& body, OutputBuffer& buffer) const;
  /// The condition, report and severity parts of an assertion.
  void format_assert_statement(const AssertStatement& assert, OutputBuffer& buffer) const;
  void format_target(const WithTokenSpan<Target>& target, OutputBuffer& buffer) const;
  void format_assignment_right_hand(const AssignmentForm<Waveform>& right_hand, OutputBuffer& buffer) const;
  void format_waveform(const Waveform& waveform, OutputBuffer& buffer) const;
  void format_waveform_element(const WaveformElement& element, OutputBuffer& buffer) const;
  void format_delay_mechanism(const WithTokenSpan<DelayMechanism>& delay, OutputBuffer& buffer) const;

  /// One level deeper than the opening line, one statement per line, blank lines kept.
  void format_sequential_statements(const SequentialStatements& statements, OutputBuffer& buffer) const;
  void format_sequential_statement(const WithTokenSpan<SequentialStatement>& statement, OutputBuffer& buffer) const;
  void format_wait_statement(const WaitStatement& wait, TokenSpan span, OutputBuffer& buffer) const;
  void format_report_statement(const ReportStatement& report, TokenSpan span, OutputBuffer& buffer) const;
  void format_variable_assignment(const VariableAssignment& assignment, TokenSpan span, OutputBuffer& buffer) const;
  void format_signal_assignment(const SignalAssignment& assignment, TokenSpan span, OutputBuffer& buffer) const;
  void format_signal_force_assignment(const SignalForceAssignment& assignment, TokenSpan span,
                                      OutputBuffer& buffer) const;
  void format_signal_release_assignment(const SignalReleaseAssignment& assignment, TokenSpan span,
                                        OutputBuffer& buffer) const;
  void format_if_statement(const IfStatement& statement, TokenSpan span, OutputBuffer& buffer) const;
  void format_case_statement(const CaseStatement& statement, TokenSpan span, OutputBuffer& buffer) const;
  void format_loop_statement(const LoopStatement& statement, TokenSpan span, OutputBuffer& buffer) const;
  void format_sequential_block_statement(const SequentialBlockStatement& block, TokenSpan span,
                                         OutputBuffer& buffer) const;
  void format_next_or_exit_statement(const NextStatement& statement, TokenSpan span, OutputBuffer& buffer) const;
  void format_next_or_exit_statement(const ExitStatement& statement, TokenSpan span, OutputBuffer& buffer) const;
  // ---- end ----

 private:
  const UnitTokens& tokens_;
};

}  // namespace zevrik
