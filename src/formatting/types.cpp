/// @file types.cpp
/// @brief Formatting of type and subtype declarations and of every kind of type definition.
#include <cstddef>
#include <type_traits>
#include <variant>

#include "formatting/formatter.h"

namespace zevrik {

// Lays out type declarations by writing the source tokens in their own order and choosing only the
// spaces, line breaks and indentation between them. The declaration method writes the head and the
// closing token and passes the token range in between to `format_type_definition`, which picks a
// layout by the variant's alternative. Tokens that the tree does not record are reached by
// counting from one that it does, so the offsets here mirror the grammar exactly. Indentation that
// a method raises is lowered again before it returns.
void Formatter::format_type_declaration(const TypeDeclaration& declaration, OutputBuffer& buffer) const {
  const TokenId ident = declaration.ident.tree.token;
  const TokenId last = declaration.span.end_token;
  write_token_run(declaration.span.start_token, ident, buffer);
  // An incomplete type has no `is` and no definition: the output goes from the name straight to
  // the closing token.
  if (!std::holds_alternative<TypeDefinition::Incomplete>(declaration.def.value)) {
    buffer.push_space();
    write_token(ident + 1, buffer);
    buffer.push_space();
    // The definition ends before the optional repeated name and the semicolon. With `type t is (a,
    // b);` as tokens 0 to 8, the name is 1, the definition starts at 3 and ends at 7, the closing
    // parenthesis. With a repeated name at 20, it ends at 19.
    const TokenId definition_last = declaration.end_ident_pos ? *declaration.end_ident_pos - 1 : last - 1;
    format_type_definition(declaration.def, ident + 2, definition_last, buffer);
  }
  if (declaration.end_ident_pos) {
    buffer.push_space();
    write_token(*declaration.end_ident_pos, buffer);
  }
  write_token(last, buffer);
}

void Formatter::format_type_definition(const TypeDefinition& definition, TokenId first, TokenId last,
                                       OutputBuffer& buffer) const {
  std::visit(
      [&](const auto& def) {
        using T = std::decay_t<decltype(def)>;
        if constexpr (std::is_same_v<T, TypeDefinition::Enumeration>) {
          write_token(first, buffer);
          for (const auto& literal : def.literals) {
            write_token(literal.tree.token, buffer);
            // The tree keeps the literals but not their commas, so the token after each literal is
            // tested. After the final literal that token is the closing parenthesis, which is left
            // for the write of `last`.
            if (token_is(literal.tree.token + 1, Kind::Comma)) {
              write_token(literal.tree.token + 1, buffer);
              buffer.push_space();
            }
          }
          write_token(last, buffer);
        } else if constexpr (std::is_same_v<T, TypeDefinition::Numeric>) {
          write_token(first, buffer);
          buffer.push_space();
          format_range(def.range, buffer);
        } else if constexpr (std::is_same_v<T, PhysicalTypeDeclaration>) {
          format_physical_type_definition(def, first, last, buffer);
        } else if constexpr (std::is_same_v<T, TypeDefinition::Array>) {
          format_array_type_definition(def, first, last, buffer);
        } else if constexpr (std::is_same_v<T, TypeDefinition::Record>) {
          format_record_type_definition(def, first, last, buffer);
        } else if constexpr (std::is_same_v<T, TypeDefinition::Access>) {
          write_token(first, buffer);
          buffer.push_space();
          format_subtype_indication(def.subtype_indication, buffer);
        } else if constexpr (std::is_same_v<T, TypeDefinition::Incomplete>) {
          // type t; has nothing after its name.
        } else if constexpr (std::is_same_v<T, TypeDefinition::File>) {
          // `first` is `file` and the token after it is `of`; the type mark then completes the
          // definition, so `last` is not needed.
          write_token(first, buffer);
          buffer.push_space();
          write_token(first + 1, buffer);
          buffer.push_space();
          format_name(def.type_mark, buffer);
        } else if constexpr (std::is_same_v<T, ProtectedTypeDeclaration>) {
          format_protected_type_declaration(def, first, last, buffer);
        } else if constexpr (std::is_same_v<T, ProtectedTypeBody>) {
          write_token(first, buffer);
          buffer.push_space();
          write_token(first + 1, buffer);
          buffer.increase_indent();
          format_declarations(def.declarations, buffer);
          buffer.decrease_indent();
          buffer.line_break();
          // Finds the first token not yet written. Without declarations that is `end`, directly
          // after `protected body`, hence `first + 2`; otherwise it is the token after the last
          // declaration. The run up to `last` then writes the closing words.
          const TokenId end = def.declarations.empty() ? first + 2 : def.declarations.back().span.end_token + 1;
          write_token_run(end, last, buffer);
        } else {
          // Makes the chain exhaustive at compile time: a new alternative in the variant fails to
          // build here until it gets a branch. A subtype has no keyword of its own, so its
          // indication is the whole definition.
          static_assert(std::is_same_v<T, TypeDefinition::Subtype>);
          format_subtype_indication(def.subtype_indication, buffer);
        }
      },
      definition.value);
}

// Writes the range on the opening line, `units` one level in, and the units two levels in. The two
// indents are undone separately because `end units` returns to the level of `units`, not to that
// of the declaration.
void Formatter::format_physical_type_definition(const PhysicalTypeDeclaration& physical, TokenId first,
                                                TokenId last, OutputBuffer& buffer) const {
  write_token(first, buffer);
  buffer.push_space();
  format_range(physical.range, buffer);
  buffer.increase_indent();
  buffer.line_break();
  write_token(physical.units_token, buffer);
  buffer.increase_indent();
  buffer.line_break();
  const TokenId primary = physical.primary_unit.tree.token;
  write_token(primary, buffer);
  write_token(primary + 1, buffer);
  // `end` is the next token to write. If the primary unit is token 10 and its semicolon 11, it
  // starts at 12. A secondary unit `ps = 1000 fs;` at 12 to 16 has a value that ends at 15, which
  // moves `end` to 17.
  TokenId end = primary + 2;
  for (const SecondaryUnitDeclaration& unit : physical.secondary_units) {
    buffer.line_break();
    const TokenId name = unit.ident.tree.token;
    write_token(name, buffer);
    buffer.push_space();
    write_token(name + 1, buffer);
    buffer.push_space();
    write_token_run(unit.value.span.start_token, unit.value.span.end_token, buffer);
    write_token(unit.value.span.end_token + 1, buffer);
    end = unit.value.span.end_token + 2;
  }
  buffer.decrease_indent();
  buffer.line_break();
  // end units: every token up to the definition's end, so nothing between is lost.
  write_token_run(end, last, buffer);
  buffer.decrease_indent();
}

// The element's subtype indication closes the definition, which is why the last token goes unused.
void Formatter::format_array_type_definition(const TypeDefinition::Array& array, TokenId first, TokenId /*last*/,
                                             OutputBuffer& buffer) const {
  write_token(first, buffer);
  buffer.push_space();
  write_token(first + 1, buffer);
  for (std::size_t i = 0; i < array.indexes.size(); ++i) {
    const ArrayIndex& index = array.indexes[i];
    TokenId index_last = 0;
    // An unconstrained index such as `natural range <>` records only its type mark, so `range` and
    // `<>` are taken as the two tokens after it. `index_last` must then name the `<>`, since the
    // separating comma is looked for right behind it.
    if (const WithTokenSpan<Name>* type_mark = index.as_index_subtype()) {
      format_name(*type_mark, buffer);
      buffer.push_space();
      write_token(type_mark->span.end_token + 1, buffer);
      buffer.push_space();
      write_token(type_mark->span.end_token + 2, buffer);
      index_last = type_mark->span.end_token + 2;
    } else {
      const WithTokenSpan<DiscreteRange>& range = *index.as_discrete();
      format_discrete_range(range.item, buffer);
      index_last = range.span.end_token;
    }
    if (i + 1 < array.indexes.size()) {
      write_token(index_last + 1, buffer);
      buffer.push_space();
    }
  }
  // The closing parenthesis is found backwards from `of`, so it does not depend on the form of the
  // last index.
  write_token(array.of_token - 1, buffer);
  buffer.push_space();
  write_token(array.of_token, buffer);
  buffer.push_space();
  format_subtype_indication(array.elem_indication, buffer);
}

void Formatter::format_record_type_definition(const TypeDefinition::Record& record, TokenId first, TokenId last,
                                              OutputBuffer& buffer) const {
  write_token(first, buffer);
  buffer.increase_indent();
  for (const WithTokenSpan<ElementDeclaration>& element : record.elements) {
    buffer.line_break();
    format_element_declaration(element, buffer);
  }
  buffer.decrease_indent();
  buffer.line_break();
  // An empty record has `end` right after `record`; otherwise the closing run starts after the
  // last element's semicolon.
  const TokenId end = record.elements.empty() ? first + 1 : record.elements.back().span.end_token + 1;
  write_token_run(end, last, buffer);
}

void Formatter::format_element_declaration(const WithTokenSpan<ElementDeclaration>& element,
                                           OutputBuffer& buffer) const {
  format_ident_list(element.item.idents, buffer);
  write_token(element.item.colon_token, buffer);
  buffer.push_space();
  format_subtype_indication(element.item.subtype, buffer);
  // The element's span includes its semicolon, so its end token is what closes the line.
  write_token(element.span.end_token, buffer);
}

void Formatter::format_protected_type_declaration(const ProtectedTypeDeclaration& protected_type, TokenId first,
                                                  TokenId last, OutputBuffer& buffer) const {
  write_token(first, buffer);
  buffer.increase_indent();
  // Holds the last token written so far. Each part below must update it, because the closing run
  // starts one token later: a stale value would write tokens twice. With an empty body it stays at
  // `protected`, and the run starts at `end`.
  TokenId last_item = first;
  if (const ProtectedTypeHeader* header = protected_type.header.get()) {
    buffer.line_break();
    format_interface_list(header->generic_clause, buffer);
    last_item = header->generic_clause.span.end_token;
    if (header->generic_map) {
      buffer.line_break();
      format_map_aspect(*header->generic_map, buffer);
      // The generic map's own tokens stop at its closing parenthesis; the semicolon after it has
      // to be written and counted here.
      last_item = header->generic_map->closing_token() + 1;
      write_token(last_item, buffer);
    }
  }
  // Subprogram declarations, use clauses and the other declarations, one per line in source
  // order.
  const auto& uses = protected_type.use_clauses;
  const auto& declarations = protected_type.declarations;
  std::size_t next_use = 0;
  std::size_t next_declaration = 0;
  // Merges two lists, each in source order, up to `limit`. With a use clause at token 20, a
  // subprogram at 25 and another declaration at 30, the call for the subprogram writes the use
  // clause only; the declaration waits for a later call.
  auto write_uses_before = [&](TokenId limit) {
    while (true) {
      const bool use = next_use < uses.size() && uses[next_use].span.start_token < limit;
      const bool declaration =
          next_declaration < declarations.size() && declarations[next_declaration].span.start_token < limit;
      if (!use && !declaration) return;
      buffer.line_break();
      if (use && (!declaration || uses[next_use].span.start_token < declarations[next_declaration].span.start_token)) {
        format_use_clause(uses[next_use], buffer);
        last_item = uses[next_use].span.end_token;
        ++next_use;
        continue;
      }
      const WithTokenSpan<Declaration>& item = declarations[next_declaration];
      // `private` lies outside the declaration's span, so it is recognised as the token just
      // before and written on the same line. Otherwise it would be lost from the output.
      if (token_is(item.span.start_token - 1, Kind::Private)) {
        write_token(item.span.start_token - 1, buffer);
        buffer.push_space();
      }
      format_declaration(item, buffer);
      last_item = item.span.end_token;
      ++next_declaration;
    }
  };
  for (const WithTokenSpan<SubprogramDeclaration>& item : protected_type.items) {
    write_uses_before(item.span.start_token);
    buffer.line_break();
    format_subprogram_specification(item.item.specification, buffer);
    write_token(item.span.end_token, buffer);
    last_item = item.span.end_token;
  }
  // Writes what follows the last subprogram, or everything if there is none.
  write_uses_before(last);
  buffer.decrease_indent();
  buffer.line_break();
  write_token_run(last_item + 1, last, buffer);
}

}  // namespace zevrik
