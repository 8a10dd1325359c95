/// @file declarations.cpp
/// @brief Formatting of declarative parts and of the declarations that are not types or subprograms.
#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>

#include "data/internal_error.h"
#include "formatting/formatter.h"

namespace zevrik {

namespace {

/// The attribute specification a declaration holds, or null.
const AttributeSpecification* as_attribute_specification(const Declaration& declaration) {
  // Null comes back both for a declaration that is no attribute item and for an attribute item
  // that is a declaration and not a specification, so callers need just one test.
  const auto* item = get_node_if<AttributeItem>(&declaration.value);
  return item != nullptr ? std::get_if<AttributeSpecification>(&item->value) : nullptr;
}

/// How many declarations from `first` on are the items of one attribute specification. The
/// parser turns `attribute a of x, y : signal is v;` into one item per name, all with the
/// statement's span; they are written back as the one statement they came from, since
/// writing each would repeat the shared tokens (and their comments).
std::size_t attribute_group_size(const DeclarativePart& declarations, std::size_t first) {
  // The count starts at 1 for the declaration at first, which must exist. A result of 1 therefore
  // covers ordinary declarations and specifications of one name alike, and the caller always moves
  // forward.
  std::size_t count = 1;
  if (as_attribute_specification(declarations[first].item) == nullptr) return count;
  // The bound is tested before the element is read. Equal spans are what tell the items of one
  // statement from two specifications that merely follow each other, whose spans differ. For "x,
  // y" followed by a separate specification of z, the count from x is 2.
  while (first + count < declarations.size() &&
         as_attribute_specification(declarations[first + count].item) != nullptr &&
         declarations[first + count].span == declarations[first].span) {
    ++count;
  }
  return count;
}

/// The entity designator of one name of an attribute specification, with its signature.
void format_entity_tag(const Formatter& f, const EntityTag& tag, OutputBuffer& buffer) {
  f.write_token(tag.designator.token, buffer);
  // The signature is attached to the designator without a space, as in "f[integer]".
  if (tag.signature) f.format_signature(*tag.signature, buffer);
}

/// The last token of an entity name (its signature's closing bracket or its designator).
TokenId entity_tag_last_token(const EntityTag& tag) {
  // With a signature the comma comes after the closing bracket, not after the designator, so
  // looking at designator + 1 would find the opening bracket.
  return tag.signature ? tag.signature->span.end_token : tag.designator.token;
}

/// `: class is value;` of an attribute specification, from its colon on.
void format_attribute_specification_tail(const Formatter& f, const AttributeSpecification& attribute,
                                         TokenSpan span, OutputBuffer& buffer) {
  // The class and "is" have no use of their own fields here: they are the two tokens after the
  // colon. The colon is written without a space before it, so callers must not leave one pending
  // after the entity name.
  f.write_token(attribute.colon_token, buffer);
  buffer.push_space();
  f.write_token(attribute.colon_token + 1, buffer);
  buffer.push_space();
  f.write_token(attribute.colon_token + 2, buffer);
  buffer.push_space();
  // The semicolon comes from the statement's span, which is passed in because the specification
  // itself is not asked for one.
  f.format_expression(attribute.expr, buffer);
  f.write_token(span.end_token, buffer);
}

/// One attribute specification naming several entities, from its items.
void format_attribute_group(const Formatter& f, const DeclarativePart& declarations, std::size_t first,
                            std::size_t count, OutputBuffer& buffer) {
  // The dereference relies on the caller having found a group of more than one item, which
  // attribute_group_size reports only for attribute specifications.
  const AttributeSpecification& head = *as_attribute_specification(declarations[first].item);
  const TokenSpan span = declarations[first].span;
  // The run goes from "attribute" through the attribute's name to "of". It is taken from the first
  // item alone, since the other items share these tokens.
  f.write_token_run(span.start_token, head.ident.item.token + 1, buffer);
  buffer.push_space();
  for (std::size_t i = 0; i < count; ++i) {
    const EntityTag* tag = as_attribute_specification(declarations[first + i].item)->entity_name.as_tag();
    // "all" and "others" stand alone in place of a name list, so an item without a tag can't
    // belong to a group.
    check(tag != nullptr, "an attribute specification of several names holds all or others");
    format_entity_tag(f, *tag, buffer);
    // Leaves before the separator is handled: after the last name comes the colon, and the tail
    // writes that without a space in front.
    if (i + 1 == count) break;
    const TokenId after = entity_tag_last_token(*tag) + 1;
    if (f.token_is(after, Kind::Comma)) f.write_token(after, buffer);
    buffer.push_space();
  }
  // The colon, class, value and semicolon are shared by the whole group and are written once, here
  // taken from its last item.
  format_attribute_specification_tail(f, *as_attribute_specification(declarations[first + count - 1].item), span,
                                      buffer);
}

}  // namespace

void Formatter::format_declarations(const DeclarativePart& declarations, OutputBuffer& buffer) const {
  // Returning before the line break lets callers call this without a test of their own and still
  // get no empty line for an empty part.
  if (declarations.empty()) return;
  buffer.line_break();
  std::size_t i = 0;
  while (i < declarations.size()) {
    // After a group, i - 1 is its last item. Its span ends at the shared semicolon, so the blank
    // lines kept are those after the whole statement.
    if (i > 0) break_keeping_blank_lines(declarations[i - 1].span.end_token, buffer);
    const std::size_t count = attribute_group_size(declarations, i);
    if (count > 1) {
      format_attribute_group(*this, declarations, i, count, buffer);
    } else {
      format_declaration(declarations[i], buffer);
    }
    // Skips all items of a group at once; for three names in one specification i moves by 3, and
    // the next pass starts at the following statement.
    i += count;
  }
}

// Chooses the formatter by the node's type at compile time. Nodes whose formatter takes a span get
// that of the wrapper, because their first or last tokens are found through it; the others are
// formatted from the node alone.
void Formatter::format_declaration(const WithTokenSpan<Declaration>& declaration, OutputBuffer& buffer) const {
  const TokenSpan span = declaration.span;
  visit_deref(
      [&](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, ObjectDeclaration>) {
          format_object_declaration(item, span, buffer);
        } else if constexpr (std::is_same_v<T, FileDeclaration>) {
          format_file_declaration(item, span, buffer);
        } else if constexpr (std::is_same_v<T, TypeDeclaration>) {
          format_type_declaration(item, buffer);
        } else if constexpr (std::is_same_v<T, ComponentDeclaration>) {
          format_component_declaration(item, buffer);
        } else if constexpr (std::is_same_v<T, AttributeItem>) {
          // An attribute item is either a specification or a declaration. Specifications arriving
          // here name one entity or stand for "all" or "others"; format_declarations has already
          // taken out the groups.
          if (const auto* specification = std::get_if<AttributeSpecification>(&item.value)) {
            format_attribute_specification(*specification, span, buffer);
          } else {
            format_attribute_declaration(std::get<AttributeDeclaration>(item.value), span, buffer);
          }
        } else if constexpr (std::is_same_v<T, AliasDeclaration>) {
          format_alias_declaration(item, span, buffer);
        } else if constexpr (std::is_same_v<T, SubprogramDeclaration>) {
          format_subprogram_specification(item.specification, buffer);
          // The specification ends before the semicolon, so the semicolon is added here.
          write_token(span.end_token, buffer);
        } else if constexpr (std::is_same_v<T, SubprogramInstantiation>) {
          format_subprogram_instantiation(item, buffer);
        } else if constexpr (std::is_same_v<T, SubprogramBody>) {
          format_subprogram_body(item, buffer);
        } else if constexpr (std::is_same_v<T, WithTokenSpan<UseClause>>) {
          format_use_clause(item, buffer);
        } else if constexpr (std::is_same_v<T, PackageInstantiation>) {
          format_package_instantiation(item, buffer);
        } else if constexpr (std::is_same_v<T, ConfigurationSpecification>) {
          format_configuration_specification(item, buffer);
        } else if constexpr (std::is_same_v<T, DisconnectionSpecification>) {
          format_disconnection_specification(item, span, buffer);
        } else if constexpr (std::is_same_v<T, GroupTemplateDeclaration>) {
          format_group_template_declaration(item, span, buffer);
        } else if constexpr (std::is_same_v<T, GroupDeclaration>) {
          format_group_declaration(item, span, buffer);
        } else if constexpr (std::is_same_v<T, PackageDeclaration>) {
          format_package_declaration(item, buffer);
        } else if constexpr (std::is_same_v<T, PackageBody>) {
          format_package_body(item, buffer);
        } else if constexpr (std::is_same_v<T, PslDeclaration>) {
          // A PSL declaration is passed on as one stretch of source; none of its parts are laid
          // out here.
          write_source_text(span, buffer);
        } else {
          // The last branch is checked at compile time, so a new kind of declaration without a
          // branch fails to build and is not sent to the mode view formatter.
          static_assert(std::is_same_v<T, ModeViewDeclaration>);
          format_mode_view_declaration(item, buffer);
        }
      },
      declaration.item.value);
}

void Formatter::format_object_declaration(const ObjectDeclaration& object, TokenSpan span,
                                          OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  // A shared variable opens with two keywords, "shared variable", where the other classes have
  // one. Without this step the second keyword would be missing from the output.
  if (object.class_ == ObjectClass::SharedVariable) {
    buffer.push_space();
    write_token(span.start_token + 1, buffer);
  }
  buffer.push_space();
  format_ident_list(object.idents, buffer);
  write_token(object.colon_token, buffer);
  buffer.push_space();
  format_subtype_indication(object.subtype_indication, buffer);
  // The optional signal kind, "bus" or "register", stands between the subtype and the default
  // value, so it must be written before the expression.
  if (object.signal_kind) {
    buffer.push_space();
    write_token(object.signal_kind->token, buffer);
  }
  if (object.expression) {
    buffer.push_space();
    // The token before the expression is ":=". It is written only when there is a value, since
    // otherwise that position doesn't exist.
    write_token(object.expression->span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(*object.expression, buffer);
    // Further alternatives of a conditional value follow the first expression; an unconditional
    // value has an empty list and adds nothing.
    format_conditional_else(object.else_values, buffer);
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_conditional_else(const std::vector<ConditionalElse>& alternatives, OutputBuffer& buffer) const {
  // Each entry pairs a condition with the value that follows its "else", while the value before
  // the first "when" was written by the caller. For "a when c else b when d else e" the caller
  // writes a, and the entries are (c, b) and (d, e).
  for (const ConditionalElse& alternative : alternatives) {
    buffer.push_space();
    // "when" and "else" are not stored; they are the tokens directly before the condition and
    // before the value.
    write_token(alternative.condition.span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(alternative.condition, buffer);
    buffer.push_space();
    write_token(alternative.value.span.start_token - 1, buffer);
    buffer.push_space();
    format_expression(alternative.value, buffer);
  }
}

void Formatter::format_file_declaration(const FileDeclaration& file, TokenSpan span, OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  buffer.push_space();
  format_ident_list(file.idents, buffer);
  write_token(file.colon_token, buffer);
  buffer.push_space();
  format_subtype_indication(file.subtype_indication, buffer);
  // The open part comes before the file name, as in "file f: text open read_mode is name;". Either
  // may be missing, and each brings its own leading space so that the semicolon stays attached.
  if (file.open_info) {
    buffer.push_space();
    write_token(file.open_info->open_token, buffer);
    buffer.push_space();
    format_expression(file.open_info->expr, buffer);
  }
  if (file.file_name) {
    buffer.push_space();
    write_token(file.file_name->is_token, buffer);
    buffer.push_space();
    format_expression(file.file_name->expr, buffer);
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_component_declaration(const ComponentDeclaration& component, OutputBuffer& buffer) const {
  const TokenId first = component.span.start_token;
  // "is" is optional in a component declaration. Without it the header run ends at the name, first
  // + 1, and no keyword is added that the source lacked.
  write_token_run(first, component.is_token ? *component.is_token : first + 1, buffer);
  // Both clauses get the same layout, generics before ports. The loop goes over pointers to the
  // optionals to avoid copying the lists; the first star reaches the optional, the second the list
  // inside.
  for (const std::optional<InterfaceList>* clause : {&component.generic_list, &component.port_list}) {
    if (!*clause) continue;
    buffer.increase_indent();
    buffer.line_break();
    format_interface_list(**clause, buffer);
    buffer.decrease_indent();
  }
  buffer.line_break();
  write_end_run(component.end_token, component.span.end_token, buffer);
}

void Formatter::format_attribute_declaration(const AttributeDeclaration& attribute, TokenSpan span,
                                             OutputBuffer& buffer) const {
  // The name is one token, so the run up to it gives "attribute a" and the colon is the next
  // token. The colon is written apart from the run to stay attached to the name.
  const TokenId ident = attribute.ident.tree.token;
  write_token_run(span.start_token, ident, buffer);
  write_token(ident + 1, buffer);
  buffer.push_space();
  format_name(attribute.type_mark, buffer);
  write_token(span.end_token, buffer);
}

void Formatter::format_attribute_specification(const AttributeSpecification& attribute, TokenSpan span,
                                               OutputBuffer& buffer) const {
  // "of" directly follows the attribute's name, and the entity name or keyword comes right after
  // it.
  const TokenId of_token = attribute.ident.item.token + 1;
  write_token_run(span.start_token, of_token, buffer);
  buffer.push_space();
  if (const EntityTag* tag = attribute.entity_name.as_tag()) {
    format_entity_tag(*this, *tag, buffer);
  } else {
    // Without a tag the entity name is the single keyword "all" or "others".
    write_token(of_token + 1, buffer);
  }
  format_attribute_specification_tail(*this, attribute, span, buffer);
}

void Formatter::format_alias_declaration(const AliasDeclaration& alias, TokenSpan span, OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  buffer.push_space();
  // The designator is a single token, whether identifier, character or operator symbol, so a
  // colon, if there is one, is the token right after it.
  const TokenId designator = alias.designator.tree.token;
  write_token(designator, buffer);
  // The subtype is optional, and the colon belongs to it: "alias a: t is b;" against "alias a is
  // b;". Without a subtype the token after the designator is already "is", which is written below.
  if (alias.subtype_indication) {
    write_token(designator + 1, buffer);
    buffer.push_space();
    format_subtype_indication(*alias.subtype_indication, buffer);
  }
  buffer.push_space();
  write_token(alias.is_token, buffer);
  buffer.push_space();
  format_name(alias.name, buffer);
  // The signature is attached to the aliased name, and it comes before the semicolon.
  if (alias.signature) format_signature(*alias.signature, buffer);
  write_token(span.end_token, buffer);
}

void Formatter::format_mode_view_declaration(const ModeViewDeclaration& view, OutputBuffer& buffer) const {
  const TokenId first = view.span.start_token;
  // The run is "view", the view's name and "of"; the subtype starts after it and may take several
  // tokens, so "is" is written from its stored position.
  write_token_run(first, first + 2, buffer);
  buffer.push_space();
  format_subtype_indication(view.typ, buffer);
  buffer.push_space();
  write_token(view.is_token, buffer);
  buffer.increase_indent();
  for (const ModeViewElement& element : view.elements) {
    buffer.line_break();
    format_ident_list(element.names, buffer);
    write_token(element.colon_token, buffer);
    buffer.push_space();
    format_mode_view_element(element.mode, buffer);
    // Each element's span ends at its own semicolon, so the element formatter leaves it out.
    write_token(element.span.end_token, buffer);
  }
  buffer.decrease_indent();
  buffer.line_break();
  write_end_run(view.end_token, view.span.end_token, buffer);
}

void Formatter::format_mode_view_element(const ElementMode& mode, OutputBuffer& buffer) const {
  // There are three forms: a plain mode such as "in", a record view "view v", and an array view
  // "view (v)". Only the name's span is used for the last two, and the tokens around it are
  // reached by counting from its ends.
  if (const auto* simple = std::get_if<WithToken<Mode>>(&mode.value)) {
    write_token(simple->token, buffer);
  } else if (const auto* record = std::get_if<ElementMode::Record>(&mode.value)) {
    write_token(record->name.span.start_token - 1, buffer);
    buffer.push_space();
    format_name(record->name, buffer);
  } else {
    const auto& array = std::get<ElementMode::Array>(mode.value);
    // In "view (v)" with v at token 12, "view" is 10, the opening parenthesis 11 and the closing
    // one 13. In the record form there is no parenthesis, so "view" is one token before the name,
    // not two.
    write_token(array.name.span.start_token - 2, buffer);
    buffer.push_space();
    write_token(array.name.span.start_token - 1, buffer);
    format_name(array.name, buffer);
    write_token(array.name.span.end_token + 1, buffer);
  }
}

void Formatter::format_disconnection_specification(const DisconnectionSpecification& disconnection, TokenSpan span,
                                                   OutputBuffer& buffer) const {
  write_token(span.start_token, buffer);
  buffer.push_space();
  if (const auto* names = std::get_if<std::vector<WithTokenSpan<Name>>>(&disconnection.signals)) {
    for (const WithTokenSpan<Name>& name : *names) {
      format_name(name, buffer);
      // After the last signal name comes the colon, not a comma, so nothing is written and the
      // colon below stays attached.
      if (token_is(name.span.end_token + 1, Kind::Comma)) {
        write_token(name.span.end_token + 1, buffer);
        buffer.push_space();
      }
    }
  } else {
    write_token(span.start_token + 1, buffer);  // others or all
  }
  write_token(disconnection.colon_token, buffer);
  buffer.push_space();
  format_name(disconnection.type_mark, buffer);
  buffer.push_space();
  // "after" is written from its stored position because the type mark before it may be a selected
  // name of several tokens.
  write_token(disconnection.after_token, buffer);
  buffer.push_space();
  format_expression(disconnection.after, buffer);
  write_token(span.end_token, buffer);
}

void Formatter::format_group_template_declaration(const GroupTemplateDeclaration& group, TokenSpan span,
                                                  OutputBuffer& buffer) const {
  // group name is (
  write_token_run(span.start_token, span.start_token + 2, buffer);
  buffer.push_space();
  // The opening parenthesis is kept out of the run so that the first entry follows it without a
  // space.
  write_token(span.start_token + 3, buffer);
  for (std::size_t i = 0; i < group.entries.size(); ++i) {
    const EntityClassEntry& entry = group.entries[i];
    write_token(entry.entity_class.token, buffer);
    // Tracks where the entry ends, since the separator follows either the class or its box. In
    // "(signal, label <>)" the comma is one after "signal", but the closing parenthesis is one
    // after "<>".
    TokenId last = entry.entity_class.token;
    if (entry.box_token) {
      buffer.push_space();
      write_token(*entry.box_token, buffer);
      last = *entry.box_token;
    }
    write_token(last + 1, buffer);  // the comma, or the closing parenthesis after the last
    if (i + 1 < group.entries.size()) buffer.push_space();
  }
  write_token(span.end_token, buffer);
}

void Formatter::format_group_declaration(const GroupDeclaration& group, TokenSpan span, OutputBuffer& buffer) const {
  // The run ends at the group's name and leaves the colon out, so that the colon is attached to
  // the name.
  write_token_run(span.start_token, group.ident.tree.token, buffer);
  write_token(group.colon_token, buffer);
  buffer.push_space();
  // The constituent list is attached to the template name, as the arguments of a call are.
  format_name(group.template_name, buffer);
  // The opening parenthesis is the token after the template name. Each constituent then writes the
  // token behind it, so the closing parenthesis needs no step of its own.
  write_token(group.template_name.span.end_token + 1, buffer);
  for (std::size_t i = 0; i < group.constituents.size(); ++i) {
    format_name(group.constituents[i], buffer);
    write_token(group.constituents[i].span.end_token + 1, buffer);  // comma or closing parenthesis
    if (i + 1 < group.constituents.size()) buffer.push_space();
  }
  write_token(span.end_token, buffer);
}

}  // namespace zevrik
