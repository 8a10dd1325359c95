/// @file design_units.cpp
/// @brief Formatting of context clauses and of entities, architectures, packages, package
/// bodies, package instantiations and context declarations.
#include "formatting/formatter.h"

namespace zevrik {

namespace {

// The context clause before a unit, then the blank lines that stood between its last item
// and the unit's first keyword.
void write_unit_opening(const Formatter& formatter, const ContextClause& clause, OutputBuffer& buffer) {
  formatter.format_context_clause(clause, buffer);
  // The test keeps back() off an empty clause. Packages nested in a declarative part also come
  // through here, and with an empty clause this writes nothing.
  if (!clause.empty()) formatter.break_keeping_blank_lines(clause.back().span().end_token, buffer);
}

template <typename Names>
void write_name_list(const Formatter& formatter, const Names& names, OutputBuffer& buffer) {
  // Works for any range of names with spans. The separator is read from the token stream: after
  // the last name comes the semicolon, which the caller writes.
  for (const auto& name : names) {
    formatter.format_name(name, buffer);
    if (formatter.token_is(name.span.end_token + 1, Kind::Comma)) {
      formatter.write_token(name.span.end_token + 1, buffer);
      buffer.push_space();
    }
  }
}

template <typename Clause>
void write_use_like_clause(const Formatter& formatter, const WithTokenSpan<Clause>& clause, OutputBuffer& buffer) {
  // Use clauses and context references have the same shape, one keyword, a name list and a
  // semicolon, so the keyword is simply the first token of the span.
  formatter.write_token(clause.span.start_token, buffer);
  buffer.push_space();
  write_name_list(formatter, clause.item.name_list, buffer);
  formatter.write_token(clause.span.end_token, buffer);
}

}  // namespace

void Formatter::format_context_clause(const ContextClause& clause, OutputBuffer& buffer) const {
  for (std::size_t i = 0; i < clause.size(); ++i) {
    // The break is placed before every item but the first, so the caller decides where the first
    // line starts and no break is left after the last item.
    if (i > 0) break_keeping_blank_lines(clause[i - 1].span().end_token, buffer);
    const ContextItem& item = clause[i];
    // A context item is a use clause, a library clause or a context reference. The last branch
    // dereferences as_context() without a test, so it relies on there being no fourth kind.
    if (const auto* use = item.as_use()) format_use_clause(*use, buffer);
    else if (const auto* library = item.as_library()) format_library_clause(*library, buffer);
    else format_use_clause(*item.as_context(), buffer);
  }
}

void Formatter::format_use_clause(const WithTokenSpan<UseClause>& clause, OutputBuffer& buffer) const {
  write_use_like_clause(*this, clause, buffer);
}

void Formatter::format_use_clause(const WithTokenSpan<ContextReference>& clause, OutputBuffer& buffer) const {
  write_use_like_clause(*this, clause, buffer);
}

void Formatter::format_library_clause(const WithTokenSpan<LibraryClause>& clause, OutputBuffer& buffer) const {
  write_token(clause.span.start_token, buffer);
  buffer.push_space();
  format_ident_list(clause.item.name_list, buffer);
  write_token(clause.span.end_token, buffer);
}

void Formatter::format_entity(const EntityDeclaration& entity, OutputBuffer& buffer) const {
  write_unit_opening(*this, entity.context_clause, buffer);
  const TokenId first = entity.span.start_token;
  // The run is "entity", the name and "is".
  write_token_run(first, first + 2, buffer);
  buffer.increase_indent();
  // The interface lists don't start their own line here, so each present clause is given a break;
  // format_declarations below brings its own.
  if (entity.generic_clause) {
    buffer.line_break();
    format_interface_list(*entity.generic_clause, buffer);
  }
  if (entity.port_clause) {
    buffer.line_break();
    format_interface_list(*entity.port_clause, buffer);
  }
  format_declarations(entity.declarations, buffer);
  buffer.decrease_indent();
  // "begin" is optional in an entity and is written only if the source had it. The indentation is
  // undone first, so it lines up with "entity" and "end".
  if (entity.begin_token) {
    buffer.line_break();
    write_token(*entity.begin_token, buffer);
  }
  // An entity's statements stand at the level of its begin and end lines.
  format_concurrent_statements(entity.statements, buffer);
  buffer.line_break();
  write_end_run(entity.end_token, entity.span.end_token, buffer);
}

void Formatter::format_architecture(const ArchitectureBody& architecture, OutputBuffer& buffer) const {
  write_unit_opening(*this, architecture.context_clause, buffer);
  const TokenId first = architecture.span.start_token;
  // Five tokens make up the header, "architecture rtl of top is", so the run ends at first + 4.
  write_token_run(first, first + 4, buffer);
  buffer.increase_indent();
  format_declarations(architecture.declarations, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  // An architecture always has its "begin", so no test is needed, unlike in an entity. The
  // statements after it are indented one level.
  write_token(architecture.begin_token, buffer);
  buffer.increase_indent();
  format_concurrent_statements(architecture.statements, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(architecture.end_token, architecture.span.end_token, buffer);
}

void Formatter::format_package_declaration(const PackageDeclaration& package, OutputBuffer& buffer) const {
  write_unit_opening(*this, package.context_clause, buffer);
  const TokenId first = package.span.start_token;
  // The header is three tokens, "package p is"; a package body has "body" as well and so needs a
  // run of four.
  write_token_run(first, first + 2, buffer);
  buffer.increase_indent();
  if (package.generic_clause) {
    buffer.line_break();
    format_interface_list(*package.generic_clause, buffer);
  }
  if (package.generic_map) {
    buffer.line_break();
    format_map_aspect(*package.generic_map, buffer);
    // The map aspect ends at its closing parenthesis. Inside a package header it is a clause with
    // its own semicolon, the token after that parenthesis, which would otherwise be lost.
    write_token(package.generic_map->closing_token() + 1, buffer);
  }
  format_declarations(package.declarations, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(package.end_token, package.span.end_token, buffer);
}

void Formatter::format_package_body(const PackageBody& body, OutputBuffer& buffer) const {
  write_unit_opening(*this, body.context_clause, buffer);
  const TokenId first = body.span.start_token;
  write_token_run(first, first + 3, buffer);
  buffer.increase_indent();
  format_declarations(body.declarations, buffer);
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(body.end_token, body.span.end_token, buffer);
}

void Formatter::format_package_instantiation(const PackageInstantiation& instance, OutputBuffer& buffer) const {
  write_unit_opening(*this, instance.context_clause, buffer);
  const TokenId first = instance.span.start_token;
  // The run is "package p is new". The name of the generic package follows as a name, since it may
  // be selected and take several tokens.
  write_token_run(first, first + 3, buffer);
  buffer.push_space();
  format_name(instance.package_name, buffer);
  if (instance.generic_map) {
    // The map stays on the line of the package name here, without the line break and indentation
    // that a binding indication gives its maps.
    buffer.push_space();
    format_map_aspect(*instance.generic_map, buffer);
  }
  // This one semicolon ends the whole instantiation, with or without a map.
  write_token(instance.span.end_token, buffer);
}

void Formatter::format_context_declaration(const ContextDeclaration& context, OutputBuffer& buffer) const {
  const TokenId first = context.span.start_token;
  write_token_run(first, first + 2, buffer);
  buffer.increase_indent();
  // format_context_clause doesn't break before its first item, so the break is made here, and only
  // when there is an item; otherwise "end" would be preceded by an extra break.
  if (!context.items.empty()) {
    buffer.line_break();
    format_context_clause(context.items, buffer);
  }
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(context.end_token, context.span.end_token, buffer);
}

}  // namespace zevrik
