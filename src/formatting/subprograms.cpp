/// @file subprograms.cpp
/// @brief Formatting of subprogram specifications, bodies and instantiations.
#include <optional>

#include "ast/statements.h"
#include "formatting/formatter.h"

namespace zevrik {

namespace {

/// The generic list, generic map and parameter list shared by procedures and functions.
void format_specification_lists(const Formatter& f, const std::optional<SubprogramHeader>& header,
                                const std::optional<InterfaceList>& parameters, OutputBuffer& buffer) {
  // With a header, the generic list moves to its own line, one level below the designator.
  if (header) {
    buffer.increase_indent();
    buffer.line_break();
    f.format_interface_list(header->generic_list, buffer);
    // The indent is lowered before the generic map, so its associations are indented from the
    // level of the designator and not from that of the generic list.
    buffer.decrease_indent();
    if (header->map_aspect) {
      buffer.push_space();
      f.format_map_aspect(*header->map_aspect, buffer);
    }
  }
  // A subprogram without parameters has no list at all, not an empty one.
  if (!parameters) return;
  // After a header the parameter list also starts on its own line. Without one it stays on the
  // designator's line, and a list that opens with "(" follows the name without a space, as in
  // `f(`.
  if (header) {
    buffer.increase_indent();
    buffer.line_break();
  } else if (!f.token_is(parameters->span.start_token, Kind::LeftPar)) {
    // A list opened by the word parameter must not run into the designator.
    buffer.push_space();
  }
  f.format_interface_list(*parameters, buffer);
  // Undoes the increase made above under the same condition; the two tests must stay in step.
  if (header) buffer.decrease_indent();
}

}  // namespace

void Formatter::format_subprogram_specification(const SubprogramSpecification& specification,
                                                OutputBuffer& buffer) const {
  if (const FunctionSpecification* function = specification.as_function()) {
    format_function_specification(*function, buffer);
    return;
  }
  // A specification that is not a function must be a procedure, as the pointer is dereferenced
  // unchecked.
  const ProcedureSpecification& procedure = *specification.as_procedure();
  write_token_run(procedure.span.start_token, procedure.designator.tree.token, buffer);
  format_specification_lists(*this, procedure.header, procedure.parameter_list, buffer);
}

void Formatter::format_function_specification(const FunctionSpecification& specification,
                                              OutputBuffer& buffer) const {
  // Starting at the span and not at the word function keeps a leading pure or impure.
  write_token_run(specification.span.start_token, specification.designator.tree.token, buffer);
  format_specification_lists(*this, specification.header, specification.parameter_list, buffer);
  buffer.push_space();
  // With a return identifier the token before the type is of, not return, so the words have to be
  // found from the identifier.
  if (const auto& ident = specification.return_identifier) {
    // return rv of t
    write_token(ident->tree.token - 1, buffer);
    buffer.push_space();
    write_token(ident->tree.token, buffer);
    buffer.push_space();
    write_token(ident->tree.token + 1, buffer);
  } else {
    // Here the return directly precedes the type.
    write_token(specification.return_type.span.start_token - 1, buffer);
  }
  buffer.push_space();
  format_name(specification.return_type, buffer);
}

void Formatter::format_subprogram_body(const SubprogramBody& body, OutputBuffer& buffer) const {
  format_subprogram_specification(body.specification, buffer);
  buffer.push_space();
  // The is of the body lies just outside the specification's span.
  write_token(body.specification.span().end_token + 1, buffer);
  // Declarations need the indent raised by the caller; the statements after begin raise their own.
  buffer.increase_indent();
  format_declarations(body.declarations, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_token(body.begin_token, buffer);
  format_sequential_statements(body.statements, buffer);
  buffer.line_break();
  // Covers everything from end to the semicolon, including an optional subprogram word and name.
  write_end_run(body.end_token, body.span.end_token, buffer);
}

void Formatter::format_subprogram_instantiation(const SubprogramInstantiation& instance,
                                                OutputBuffer& buffer) const {
  // The four tokens are procedure or function, the new name, is and new.
  write_token_run(instance.span.start_token, instance.span.start_token + 3, buffer);
  buffer.push_space();
  format_name(instance.subprogram_name, buffer);
  // No space is pushed here between the name and its signature.
  if (instance.signature) format_signature(*instance.signature, buffer);
  if (instance.generic_map) {
    buffer.push_space();
    format_map_aspect(*instance.generic_map, buffer);
  }
  // The map aspect stops at its ")", so the semicolon is still to be written, with or without a
  // map.
  write_token(instance.span.end_token, buffer);
}

}  // namespace zevrik
