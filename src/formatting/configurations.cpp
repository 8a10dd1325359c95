/// @file configurations.cpp
/// @brief Formatting of configuration declarations, block and component configurations,
/// binding indications and configuration specifications: one item per line, each nesting
/// level one indentation level deeper.
#include "data/internal_error.h"
#include "formatting/formatter.h"

namespace zevrik {

namespace {

// "end for ;" of a block or component configuration, from its last token.
void write_end_for(const Formatter& formatter, TokenId last, OutputBuffer& buffer) {
  // The last token is the semicolon, so the two before it are "for" and "end". Counting back from
  // the end works because these closings carry no name; for "end for ;" with the semicolon at
  // token 40, tokens 38, 39 and 40 are written.
  formatter.write_token(last - 2, buffer);
  buffer.push_space();
  formatter.write_token(last - 1, buffer);
  formatter.write_token(last, buffer);
}

}  // namespace

// Writes the header up to "is" from token positions, then the declarations, the vunit bindings and
// the block configuration one level deeper, and the end line back at the outer level. The sections
// come out in the order the tokens have in the source.
void Formatter::format_configuration(const ConfigurationDeclaration& configuration, OutputBuffer& buffer) const {
  format_context_clause(configuration.context_clause, buffer);
  // back() on an empty clause is undefined, and without context items there is no gap to carry
  // over.
  if (!configuration.context_clause.empty()) {
    break_keeping_blank_lines(configuration.context_clause.back().span().end_token, buffer);
  }
  // The entity may be written as a selected name (work.top): write it as a name, not as one
  // token, or its other tokens would be lost.
  const TokenId first = configuration.span.start_token;
  // The run covers three tokens, the keyword, the configuration's own name and "of", so the entity
  // name starts at first + 3.
  write_token_run(first, first + 2, buffer);
  buffer.push_space();
  format_name(configuration.entity_name, buffer);
  buffer.push_space();
  // "is" has no field of its own; it is found as the token after the entity name, however many
  // tokens that name takes.
  write_token(configuration.entity_name.span.end_token + 1, buffer);
  buffer.increase_indent();
  // format_declarations starts its own line and does nothing for an empty part, so no line break
  // is written here. The vunit bindings and the block configuration below do need one each.
  format_declarations(configuration.declarations, buffer);
  for (const VUnitBindingIndication& binding : configuration.vunit_bind_inds) {
    buffer.line_break();
    format_vunit_binding_indication(binding, buffer);
  }
  buffer.line_break();
  format_block_configuration(configuration.block_config, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(configuration.end_token, configuration.span.end_token, buffer);
}

// Recursive: a block configuration may hold further ones, directly or through a component
// configuration, and each call indents by one level and undoes it before writing its "end for ;".
void Formatter::format_block_configuration(const BlockConfiguration& block, OutputBuffer& buffer) const {
  // Use clauses inside a block configuration are not written here, so their presence is reported
  // as an internal error and not dropped silently from the output.
  if (!block.use_clauses.empty()) internal_error("entered unreachable code: Not implemented on AST side");
  write_token(block.span.start_token, buffer);
  buffer.push_space();
  format_name(block.block_spec, buffer);
  buffer.increase_indent();
  for (const ConfigurationItem& item : block.items) {
    buffer.line_break();
    if (const auto* nested = std::get_if<BlockConfiguration>(&item.value)) {
      format_block_configuration(*nested, buffer);
    } else {
      // An item is either a nested block or a component configuration; std::get throws if the
      // variant ever holds a third kind, so a new alternative needs a branch here.
      format_component_configuration(std::get<ComponentConfiguration>(item.value), buffer);
    }
  }
  buffer.decrease_indent();
  buffer.line_break();
  write_end_for(*this, block.span.end_token, buffer);
}

// The binding indication, the vunit bindings and the block configuration are each optional. Every
// part that is present begins with its own line break, so an absent one leaves no empty line
// behind.
void Formatter::format_component_configuration(const ComponentConfiguration& component, OutputBuffer& buffer) const {
  format_component_specification(component.spec, buffer);
  buffer.increase_indent();
  if (component.bind_ind) {
    buffer.line_break();
    format_binding_indication(*component.bind_ind, buffer);
  }
  for (const VUnitBindingIndication& binding : component.vunit_bind_inds) {
    buffer.line_break();
    format_vunit_binding_indication(binding, buffer);
  }
  if (component.block_config) {
    buffer.line_break();
    format_block_configuration(*component.block_config, buffer);
  }
  buffer.decrease_indent();
  buffer.line_break();
  write_end_for(*this, component.span.end_token, buffer);
}

void Formatter::format_component_specification(const ComponentSpecification& spec, OutputBuffer& buffer) const {
  const TokenId for_token = spec.span.start_token;
  write_token(for_token, buffer);
  buffer.push_space();
  // labels() gives null when the list is a single keyword ("all" or "others") and not a list of
  // names; that keyword is then the token right after "for".
  if (const std::vector<Ident>* labels = spec.instantiation_list.labels()) {
    for (const Ident& label : *labels) {
      write_token(label.token, buffer);
      // The comma is looked up in the token stream, not derived from the index. After the last
      // label the next token is the colon, which is left for the write below, so it is attached
      // without a space: "for u1, u2: comp".
      if (token_is(label.token + 1, Kind::Comma)) {
        write_token(label.token + 1, buffer);
        buffer.push_space();
      }
    }
  } else {
    write_token(for_token + 1, buffer);
  }
  write_token(spec.colon_token, buffer);
  buffer.push_space();
  format_name(spec.component_name, buffer);
}

void Formatter::format_binding_indication(const BindingIndication& binding, OutputBuffer& buffer) const {
  // The aspect decides what follows "use": an entity name with an optional architecture, a
  // configuration name, or nothing more, as in "use open", where the second token already says
  // everything.
  if (binding.entity_aspect) {
    const TokenId use_token = binding.span.start_token;
    write_token(use_token, buffer);
    buffer.push_space();
    write_token(use_token + 1, buffer);
    std::visit(
        [&](const auto& aspect) {
          using T = std::decay_t<decltype(aspect)>;
          if constexpr (std::is_same_v<T, EntityAspect::Entity>) {
            buffer.push_space();
            format_name(aspect.name, buffer);
            // The architecture is a single token between parentheses, so its neighbours are the
            // parentheses themselves. The tight run puts no spaces between the three, giving
            // "work.top(rtl)".
            if (aspect.architecture) write_tight_run(aspect.architecture->token - 1, aspect.architecture->token + 1, buffer);
          } else if constexpr (std::is_same_v<T, EntityAspect::Configuration>) {
            buffer.push_space();
            format_name(aspect.name, buffer);
          }
        },
        binding.entity_aspect->value);
  }
  if (binding.generic_map) {
    // Each map indents and restores the level by itself, so generic map and port map line up one
    // level below the "use" line whether one or both are present.
    buffer.increase_indent();
    buffer.line_break();
    format_map_aspect(*binding.generic_map, buffer);
    buffer.decrease_indent();
  }
  if (binding.port_map) {
    buffer.increase_indent();
    buffer.line_break();
    format_map_aspect(*binding.port_map, buffer);
    buffer.decrease_indent();
  }
  // The semicolon is written last, after whichever part came last, since neither the aspect nor
  // the maps write it.
  write_token(binding.span.end_token, buffer);
}

void Formatter::format_vunit_binding_indication(const VUnitBindingIndication& binding, OutputBuffer& buffer) const {
  const TokenId first = binding.span.start_token;
  write_token(first, buffer);
  buffer.push_space();
  // The two keywords "use vunit" sit at fixed positions; the names after them can span several
  // tokens, so each comma is searched for from the end of its name.
  write_token(first + 1, buffer);
  buffer.push_space();
  for (const auto& name : binding.vunit_list) {
    format_name(name, buffer);
    if (token_is(name.span.end_token + 1, Kind::Comma)) {
      write_token(name.span.end_token + 1, buffer);
      buffer.push_space();
    }
  }
  write_token(binding.span.end_token, buffer);
}

void Formatter::format_configuration_specification(const ConfigurationSpecification& spec,
                                                   OutputBuffer& buffer) const {
  format_component_specification(spec.spec, buffer);
  buffer.increase_indent();
  buffer.line_break();
  format_binding_indication(spec.bind_ind, buffer);
  for (const VUnitBindingIndication& binding : spec.vunit_bind_inds) {
    buffer.line_break();
    format_vunit_binding_indication(binding, buffer);
  }
  buffer.decrease_indent();
  // The closing "end for;" is optional in a configuration specification. Without it the statement
  // already ended with the semicolon of its last binding, and writing span.end_token again would
  // repeat that semicolon.
  if (spec.end_token) {
    buffer.line_break();
    write_token(*spec.end_token, buffer);
    buffer.push_space();
    write_token(*spec.end_token + 1, buffer);
    write_token(spec.span.end_token, buffer);
  }
}

}  // namespace zevrik
