/// @file outline.h
/// @brief Test helpers: a one-line VHDL-like outline of declarations, interface lists and
/// sequential statements (the tree's own printer covers only names and expressions), and
/// expected diagnostics given by the text they point at.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "ast/display.h"
#include "ast/statements.h"
#include "syntax/parse_helpers.h"

namespace zevrik::test_helpers {

// These overloads call each other in a circle: a subprogram body outlines declarations and
// statements, and a block statement outlines declarations again. Declaring them first lets each
// definition below use the others whatever their order.
inline std::string outline(const Declaration& declaration);
inline std::string outline(const InterfaceList& list);
inline std::string outline(const SequentialStatement& statement);
inline std::string outline(const SequentialStatements& statements);
inline std::string outline(const DeclarativePart& declarations);
inline std::string specification(const SubprogramSpecification& spec);

// Drops the span wrapper and outlines the node inside, so callers can pass wrapped and bare nodes
// alike. The overload for the inner type is picked from the declarations above.
template <typename T>
std::string outline(const WithTokenSpan<T>& node) {
  return outline(node.item);
}

// The separator goes between parts and not after the last, so "a" and "b" with ", " give "a, b",
// one part stays as it is and an empty list gives an empty string.
inline std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// Calls `f` once per item, in list order, and joins the results. `f` has to return something a
// string can be built from.
template <typename T, typename F>
std::string join_each(const std::vector<T>& items, std::string_view separator, F&& f) {
  std::vector<std::string> parts;
  for (const T& item : items) parts.push_back(f(item));
  return join(parts, separator);
}

// One declaration keeps all its names in one list, so `signal a, b : bit` stays a single node and
// its names print as "a, b".
inline std::string idents(const std::vector<WithDecl<Ident>>& list) {
  return join_each(list, ", ", [](const WithDecl<Ident>& i) { return i.tree.item.to_string(); });
}

// Returns one interface element without a trailing ";", since the list outline puts the separators
// in.
inline std::string outline_interface(const InterfaceDeclaration& declaration) {
  struct Visitor {
    std::string operator()(const InterfaceObjectDeclaration& o) const {
      std::string out;
      // The mode has two shapes. If it is not the simple one it must be a view, which is why the
      // pointer from `as_view` is dereferenced below without a check.
      if (const SimpleModeIndication* simple = o.mode.as_simple()) {
        out = std::string(vhdl_word(simple->class_)) + " " + idents(o.idents) + " : ";
        // The mode word is printed just when the node holds one, so a declaration without a mode
        // can be told from one that spells it out.
        if (simple->mode) out += std::string(vhdl_word(simple->mode->item)) + " ";
        out += to_vhdl(simple->subtype_indication);
        if (simple->bus) out += " bus";
        if (simple->expression) out += " := " + to_vhdl(*simple->expression);
        return out;
      }
      const ModeViewIndication& view = *o.mode.as_view();
      out = idents(o.idents) + " : view ";
      // Parentheses mark the array form of a view: the name v prints as "(v)" for an array and as
      // "v" otherwise.
      out += view.kind == ModeViewIndicationKind::Array ? "(" + to_vhdl(view.name) + ")" : to_vhdl(view.name);
      if (view.subtype_indication) out += " of " + to_vhdl(*view.subtype_indication);
      return out;
    }
    std::string operator()(const InterfaceFileDeclaration& f) const {
      return "file " + idents(f.idents) + " : " + to_vhdl(f.subtype_indication);
    }
    std::string operator()(const InterfaceTypeDeclaration& t) const { return "type " + t.ident.tree.item.to_string(); }
    std::string operator()(const InterfaceSubprogramDeclaration& s) const {
      std::string out = specification(s.specification);
      // No default prints nothing, a named default prints " is " and the name, and whatever other
      // default the node holds prints as " is <>".
      if (s.default_) {
        if (const auto* name = std::get_if<WithTokenSpan<Name>>(&s.default_->value))
          out += " is " + to_vhdl(*name);
        else
          out += " is <>";
      }
      return out;
    }
    std::string operator()(const InterfacePackageDeclaration& p) const {
      std::string out =
          "package " + p.ident.tree.item.to_string() + " is new " + to_vhdl(p.package_name) + " generic map (";
      // The generic map takes one of three forms: a list of associations, the box "<>", or the
      // word "default", which is the fallback when the first two tests fail.
      const InterfacePackageGenericMap& map = p.generic_map.item;
      if (const auto* list = map.as_map()) {
        out += join_each(list->items, ", ", [](const AssociationElement& e) { return to_vhdl(e); });
      } else if (std::holds_alternative<InterfacePackageGenericMap::Box>(map.value)) {
        out += "<>";
      } else {
        out += "default";
      }
      return out + ")";
    }
  };
  return visit_deref(Visitor{}, declaration.value);
}

// The parentheses are written even for an empty list, so a list that is present but empty shows as
// "()" and differs from an absent one, which callers skip.
inline std::string outline(const InterfaceList& list) {
  return "(" + join_each(list.items, "; ", outline_interface) + ")";
}

// The result starts with a blank or is empty, so callers append it without testing the map first.
// With the keyword "generic" and the association `n => 4` it gives " generic map (n => 4)".
inline std::string map_aspect(std::string_view keyword, const std::optional<MapAspect>& map) {
  if (!map) return "";
  return " " + std::string(keyword) + " map (" +
         join_each(map->list.items, ", ", [](const AssociationElement& e) { return to_vhdl(e); }) + ")";
}

// Follows the same rule as `map_aspect`: a leading blank if there is a signature, otherwise
// nothing.
inline std::string signature(const std::optional<WithTokenSpan<TypeMarkSignature>>& s) {
  return s ? " " + to_vhdl(*s) : "";
}

// Builds the text in VHDL order: kind and designator, generic header, parameters, return type. The
// function form is therefore looked up twice, once for the head and once for the return part that
// follows the parameters.
inline std::string specification(const SubprogramSpecification& spec) {
  std::string out;
  const auto& designator = spec.designator().tree.item;
  if (const FunctionSpecification* f = spec.as_function()) {
    // Only `impure` leaves a mark. A pure function prints as plain "function", so the outline does
    // not show whether `pure` was written.
    out = std::string(f->pure ? "" : "impure ") + "function " + designator.to_string();
  } else {
    out = "procedure " + designator.to_string();
  }
  if (spec.header()) {
    out += " generic " + outline(spec.header()->generic_list) + map_aspect("generic", spec.header()->map_aspect);
  }
  if (spec.parameter_list()) out += " " + outline(*spec.parameter_list());
  if (const FunctionSpecification* f = spec.as_function()) {
    out += " return ";
    // A named return prints as "return r of t", an ordinary one as "return t".
    if (f->return_identifier) out += f->return_identifier->tree.item.to_string() + " of ";
    out += to_vhdl(f->return_type);
  }
  return out;
}

// The primary unit comes first and has no value; the secondary units follow with theirs. A range 0
// to 9 with primary unit a and a secondary unit b worth 10 a gives "range 0 to 9 units a; b = 10
// a; end units".
inline std::string physical(const PhysicalTypeDeclaration& p) {
  std::string out = "range " + to_vhdl(p.range) + " units " + p.primary_unit.tree.item.to_string() + ";";
  for (const SecondaryUnitDeclaration& unit : p.secondary_units) {
    out += " " + unit.ident.tree.item.to_string() + " = " + to_vhdl(unit.value) + ";";
  }
  return out + " end units";
}

// Returns just the part after "is"; the outliner for type declarations puts the keyword and the
// name in front. `std::visit` needs an overload for every alternative, so a new kind of definition
// does not compile until it is handled here.
inline std::string type_definition(const TypeDefinition& def) {
  struct Visitor {
    std::string operator()(const TypeDefinition::Enumeration& e) const {
      return "(" +
             join_each(e.literals, ", ",
                       [](const WithDecl<WithToken<EnumerationLiteral>>& l) {
                         return l.tree.item.to_designator().to_string();
                       }) +
             ")";
    }
    std::string operator()(const TypeDefinition::Numeric& n) const { return "range " + to_vhdl(n.range); }
    std::string operator()(const PhysicalTypeDeclaration& p) const { return physical(p); }
    std::string operator()(const TypeDefinition::Array& a) const {
      return "array (" +
             join_each(a.indexes, ", ",
                       [](const ArrayIndex& i) {
                         // An index given by a type mark leaves the bounds open and prints as "t
                         // range <>"; the other form is a discrete range and prints as it stands.
                         if (const auto* mark = i.as_index_subtype()) return to_vhdl(*mark) + " range <>";
                         return to_vhdl(*i.as_discrete());
                       }) +
             ") of " + to_vhdl(a.elem_indication);
    }
    std::string operator()(const TypeDefinition::Record& r) const {
      std::string out = "record";
      for (const auto& e : r.elements) out += " " + idents(e.item.idents) + " : " + to_vhdl(e.item.subtype) + ";";
      return out + " end record";
    }
    std::string operator()(const TypeDefinition::Access& a) const { return "access " + to_vhdl(a.subtype_indication); }
    // A placeholder that the overload set needs. The outliner for type declarations handles the
    // incomplete form itself and does not reach this text.
    std::string operator()(const TypeDefinition::Incomplete&) const { return "<incomplete>"; }
    std::string operator()(const TypeDefinition::File& f) const { return "file of " + to_vhdl(f.type_mark); }
    std::string operator()(const ProtectedTypeDeclaration& p) const {
      std::string out = "protected";
      if (p.header) out += " generic " + outline(p.header->generic_clause) + map_aspect("generic", p.header->generic_map);
      // Use clauses and subprogram items sit in two separate lists. This index walks the clauses
      // once while the loop below walks the items, which merges both back into source order; it
      // relies on each list being in source order already.
      std::size_t next_use = 0;
      // Prints the clauses that start before `limit` and have not been printed yet. With clauses
      // at tokens 3 and 12 and an item at token 7, the call with 7 prints the first clause, then
      // the item follows, and the second clause waits for a later call.
      auto uses_before = [&](TokenId limit) {
        for (; next_use < p.use_clauses.size() && p.use_clauses[next_use].span.start_token < limit; ++next_use) {
          out += " use " + join_each(p.use_clauses[next_use].item.name_list, ", ",
                                     [](const WithTokenSpan<Name>& n) { return to_vhdl(n); }) +
                 ";";
        }
      };
      for (const auto& item : p.items) {
        uses_before(item.span.start_token);
        out += " " + specification(item.item.specification) + ";";
      }
      // The largest token id as limit flushes the clauses behind the last item. Without this call
      // they would be missing from the outline, as would all clauses of a type without items.
      uses_before(std::numeric_limits<TokenId>::max());
      // An empty declaration list is left out here, while bodies print it as "[]".
      if (!p.declarations.empty()) out += " " + outline(p.declarations);
      return out + " end protected";
    }
    std::string operator()(const ProtectedTypeBody& b) const {
      return "protected body " + outline(b.declarations) + " end protected body";
    }
    std::string operator()(const TypeDefinition::Subtype& s) const { return to_vhdl(s.subtype_indication); }
  };
  return std::visit(Visitor{}, def.value);
}

// Tries the plain mode, then the record view, and takes the array view as what remains. The last
// `std::get` throws if the variant holds something else.
inline std::string element_mode(const ElementMode& mode) {
  if (const auto* simple = std::get_if<WithToken<Mode>>(&mode.value)) return std::string(vhdl_word(simple->item));
  if (const auto* record = std::get_if<ElementMode::Record>(&mode.value)) return "view " + to_vhdl(record->name);
  return "view (" + to_vhdl(std::get<ElementMode::Array>(mode.value).name) + ")";
}

// Handles one entity name at a time. A tag prints its designator and, if present, its signature;
// what is neither a tag nor `all` is taken as `others`.
inline std::string entity_name(const EntityName& name) {
  if (const EntityTag* tag = name.as_tag()) return to_vhdl(tag->designator) + signature(tag->signature);
  if (std::holds_alternative<EntityName::All>(name.value)) return "all";
  return "others";
}

/// Outlines each kind of declaration; also callable on a declaration node directly.
struct DeclarationOutliner {
  std::string operator()(const ObjectDeclaration& o) const {
    // The class word is the complete keyword text, so a shared variable starts with "shared
    // variable" without special handling here.
    std::string out = std::string(vhdl_word(o.class_)) + " " + idents(o.idents) + " : " + to_vhdl(o.subtype_indication);
    if (o.signal_kind) out += " " + std::string(vhdl_word(o.signal_kind->item));
    if (o.expression) out += " := " + to_vhdl(*o.expression);
    // The first value is in `expression`; each further entry holds the condition for the value
    // before it and the value that follows. `a when c else b` is thus the expression a plus one
    // entry (c, b), printed as " := a", then " when c else b".
    for (const ConditionalElse& e : o.else_values) out += " when " + to_vhdl(e.condition) + " else " + to_vhdl(e.value);
    return out;
  }
  // The open mode comes before the file name, and both are optional and independent in the
  // outline.
  std::string operator()(const FileDeclaration& f) const {
    std::string out = "file " + idents(f.idents) + " : " + to_vhdl(f.subtype_indication);
    if (f.open_info) out += " open " + to_vhdl(f.open_info->expr);
    if (f.file_name) out += " is " + to_vhdl(f.file_name->expr);
    return out;
  }
  std::string operator()(const TypeDeclaration& t) const {
    const std::string name = t.ident.tree.item.to_string();
    // A subtype is stored as one more kind of type definition, so the keyword has to be chosen
    // here, before the general form at the end.
    if (std::holds_alternative<TypeDefinition::Subtype>(t.def.value)) {
      return "subtype " + name + " is " + type_definition(t.def);
    }
    // An incomplete type has no "is" part, so it returns before the general form would add one.
    if (std::holds_alternative<TypeDefinition::Incomplete>(t.def.value)) return "type " + name;
    return "type " + name + " is " + type_definition(t.def);
  }
  std::string operator()(const ComponentDeclaration& c) const {
    std::string out = "component " + c.ident.tree.item.to_string();
    if (c.generic_list) out += " generic " + outline(*c.generic_list);
    if (c.port_list) out += " port " + outline(*c.port_list);
    return out + " end component";
  }
  // A declaration prints its type mark. A specification item prints one entity name with the class
  // and value, so a specification naming three entities needs three calls, one per item.
  std::string operator()(const AttributeItem& a) const {
    if (const auto* d = std::get_if<AttributeDeclaration>(&a.value)) {
      return "attribute " + d->ident.tree.item.to_string() + " : " + to_vhdl(d->type_mark);
    }
    const auto& s = std::get<AttributeSpecification>(a.value);
    return "attribute " + s.ident.item.item.to_string() + " of " + entity_name(s.entity_name) + " : " +
           std::string(vhdl_word(s.entity_class)) + " is " + to_vhdl(s.expr);
  }
  std::string operator()(const AliasDeclaration& a) const {
    std::string out = "alias " + to_vhdl(a.designator);
    if (a.subtype_indication) out += " : " + to_vhdl(*a.subtype_indication);
    // The signature belongs to the aliased name and therefore comes last, after that name.
    return out + " is " + to_vhdl(a.name) + signature(a.signature);
  }
  std::string operator()(const SubprogramDeclaration& s) const { return specification(s.specification); }
  std::string operator()(const SubprogramInstantiation& s) const {
    return std::string(s.kind == SubprogramKind::Function ? "function " : "procedure ") +
           s.ident.tree.item.to_string() + " is new " + to_vhdl(s.subprogram_name) + signature(s.signature) +
           map_aspect("generic", s.generic_map);
  }
  // Declarations and statements come in brackets even when empty: a procedure p with no
  // declarations and one null statement gives "procedure p is [] begin [null] end".
  std::string operator()(const SubprogramBody& b) const {
    return specification(b.specification) + " is " + outline(b.declarations) + " begin " + outline(b.statements) +
           " end";
  }
  std::string operator()(const WithTokenSpan<UseClause>& u) const {
    return "use " + join_each(u.item.name_list, ", ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); });
  }
  std::string operator()(const PackageInstantiation& p) const {
    return "package " + p.ident.tree.item.to_string() + " is new " + to_vhdl(p.package_name) +
           map_aspect("generic", p.generic_map);
  }
  // A fixed text stands for the whole node, so a test can see that a configuration specification
  // is there and where, but not what it contains.
  std::string operator()(const ConfigurationSpecification&) const { return "<configuration specification>"; }
  std::string operator()(const DisconnectionSpecification& d) const {
    std::string signals;
    // The signals are a list of names or one of two keywords; with the list and `all` ruled out,
    // `others` is left.
    if (const auto* names = std::get_if<std::vector<WithTokenSpan<Name>>>(&d.signals)) {
      signals = join_each(*names, ", ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); });
    } else {
      signals = std::holds_alternative<DisconnectionSpecification::All>(d.signals) ? "all" : "others";
    }
    return "disconnect " + signals + " : " + to_vhdl(d.type_mark) + " after " + to_vhdl(d.after);
  }
  std::string operator()(const GroupTemplateDeclaration& g) const {
    return "group " + g.ident.tree.item.to_string() + " is (" + join_each(g.entries, ", ", [](const EntityClassEntry& e) {
             // The box is known by its token alone: a class entry with a box token prints as
             // "signal <>", one without as "signal".
             return std::string(vhdl_word(e.entity_class.item)) + (e.box_token ? " <>" : "");
           }) + ")";
  }
  std::string operator()(const GroupDeclaration& g) const {
    return "group " + g.ident.tree.item.to_string() + " : " + to_vhdl(g.template_name) + " (" +
           join_each(g.constituents, ", ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); }) + ")";
  }
  // The generic clause and the generic map are printed independently, and the declarations are
  // bracketed even if there are none.
  std::string operator()(const PackageDeclaration& p) const {
    std::string out = "package " + p.ident.tree.item.to_string() + " is";
    if (p.generic_clause) out += " generic " + outline(*p.generic_clause);
    out += map_aspect("generic", p.generic_map);
    return out + " " + outline(p.declarations) + " end package";
  }
  std::string operator()(const PackageBody& b) const {
    return "package body " + b.ident.tree.item.to_string() + " is " + outline(b.declarations) + " end package body";
  }
  // Shows the keyword and the declared names only, so two declarations that differ in their body
  // have the same outline.
  std::string operator()(const PslDeclaration& p) const {
    std::string out = "psl " + std::string(kind_str(p.keyword));
    for (const auto& name : p.names) out += " " + name.item.item.to_string();
    return out;
  }
  std::string operator()(const ModeViewDeclaration& v) const {
    std::string out = "view " + v.ident.tree.item.to_string() + " of " + to_vhdl(v.typ) + " is";
    // One element may list several names with a shared mode, such as "a, b : in;". The ";" closes
    // every element, the last one included.
    for (const ModeViewElement& e : v.elements) {
      out += " " + join_each(e.names, ", ", [](const WithRef<Ident>& n) { return n.item.item.to_string(); }) + " : " +
             element_mode(e.mode) + ";";
    }
    return out + " end view";
  }
};

inline std::string outline(const Declaration& declaration) {
  return visit_deref(DeclarationOutliner{}, declaration.value);
}

// The brackets keep nested lists apart: the declarations of an inner body cannot be mistaken for
// those of the part around it.
inline std::string outline(const DeclarativePart& declarations) {
  return "[" + join_each(declarations, "; ", [](const WithTokenSpan<Declaration>& d) { return outline(d); }) + "]";
}

// ---------------------------------------------------------------------------------------
// Statements

inline std::string target(const WithTokenSpan<Target>& t) {
  // A target that is not a name must be an aggregate, so that pointer is dereferenced unchecked.
  // The parentheses set the aggregate (a, b) apart from a name.
  if (const Name* name = t.item.as_name()) return to_vhdl(*name);
  return "(" +
         join_each(*t.item.as_aggregate(), ", ",
                   [](const WithTokenSpan<ElementAssociation>& e) { return to_vhdl(e); }) +
         ")";
}

// The `value_text` overloads give the templates below one name for printing a value, whether it is
// an expression, a waveform or a list of statements.
inline std::string value_text(const WithTokenSpan<Expression>& e) { return to_vhdl(e); }
inline std::string value_text(const Waveform& w) {
  // The unaffected form has no elements, so it must return before the list is dereferenced.
  if (w.is_unaffected()) return "unaffected";
  return join_each(*w.elements(), ", ", [](const WaveformElement& e) {
    return to_vhdl(e.value) + (e.after ? " after " + to_vhdl(*e.after) : "");
  });
}
inline std::string value_text(const SequentialStatements& s) { return outline(s); }

// Each branch prints its value before its condition, and the final value has no condition.
// Branches (a, c1) and (b, c2) with a final d give "a when c1 else b when c2 else d".
template <typename T>
std::string conditional(const ConditionalValues<T>& values) {
  std::string out = join_each(values.branches, " else ", [](const ConditionalBranch<T>& b) {
    return value_text(b.value) + " when " + to_vhdl(b.condition);
  });
  if (values.else_value) out += " else " + value_text(values.else_value->value);
  return out;
}

// Choices of one alternative are separated by " | " and the alternatives by ", ", as in "a when 0
// | 1, b when others".
template <typename T>
std::string alternatives(const std::vector<ChoiceAlternative<T>>& list) {
  return join_each(list, ", ", [](const ChoiceAlternative<T>& a) {
    return value_text(a.value) + " when " +
           join_each(a.choices, " | ", [](const WithTokenSpan<Choice>& c) { return to_vhdl(c); });
  });
}

/// The target and right-hand side of an assignment; the selected form leads with its selector.
template <typename T>
std::string assignment(const std::string& lhs, std::string_view op, const AssignmentForm<T>& rhs) {
  // `op` has to end in a blank, because the value is appended straight after it. For signals it
  // also carries the delay or force words, so this template needs no knowledge of them.
  if (const T* simple = rhs.as_simple()) return lhs + " " + std::string(op) + value_text(*simple);
  if (const auto* cond = rhs.as_conditional()) return lhs + " " + std::string(op) + conditional(*cond);
  const SelectedValues<T>& sel = *rhs.as_selected();
  // For the selector s, target x and operator "<= " this gives "with s select x <= a when 0, b
  // when others"; a matching selection writes "select?" instead.
  return "with " + to_vhdl(sel.expression) + (sel.matching ? " select? " : " select ") + lhs + " " + std::string(op) + alternatives(sel.alternatives);
}

// The words end in a blank because they stand between "<= " and the value. An absent mechanism
// gives nothing, while an inertial one is spelled out, so a test can tell the two apart.
inline std::string delay(const std::optional<WithTokenSpan<DelayMechanism>>& d) {
  if (!d) return "";
  if (std::holds_alternative<DelayMechanism::Transport>(d->item.value)) return "transport ";
  const auto& inertial = std::get<DelayMechanism::Inertial>(d->item.value);
  return inertial.reject ? "reject " + to_vhdl(*inertial.reject) + " inertial " : "inertial ";
}

// Ends in a blank for the same reason as `delay`; a missing mode gives an empty string.
inline std::string force_mode(const std::optional<ForceMode>& m) {
  if (!m) return "";
  return *m == ForceMode::In ? "in " : "out ";
}

// The blank goes in front here, unlike in `delay`, so that clauses can be chained at the end of a
// statement and missing ones leave no gap.
inline std::string optional_clause(std::string_view keyword, const std::optional<WithTokenSpan<Expression>>& e) {
  return e ? " " + std::string(keyword) + " " + to_vhdl(*e) : "";
}

/// Outlines each kind of sequential statement; also callable on a statement node directly.
struct StatementOutliner {
  std::string operator()(const WaitStatement& w) const {
    std::string out = "wait";
    if (w.sensitivity_clause) {
      out += " on " + join_each(*w.sensitivity_clause, ", ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); });
    }
    // The clauses follow in the fixed order on, until, for. With none of them the outline is the
    // bare word "wait".
    return out + optional_clause("until", w.condition_clause) + optional_clause("for", w.timeout_clause);
  }
  std::string operator()(const AssertStatement& a) const {
    return "assert " + to_vhdl(a.condition) + optional_clause("report", a.report) +
           optional_clause("severity", a.severity);
  }
  std::string operator()(const ReportStatement& r) const {
    return "report " + to_vhdl(r.report) + optional_clause("severity", r.severity);
  }
  std::string operator()(const VariableAssignment& v) const {
    return assignment(target(v.target), ":= ", v.right_hand_side);
  }
  std::string operator()(const SignalAssignment& s) const {
    // The delay text becomes part of the operator, which places it right after "<=" in the simple,
    // conditional and selected forms alike.
    return assignment(target(s.target), "<= " + delay(s.delay_mechanism), s.right_hand_side);
  }
  std::string operator()(const SignalForceAssignment& s) const {
    return assignment(target(s.target), "<= force " + force_mode(s.force_mode), s.right_hand_side);
  }
  std::string operator()(const SignalReleaseAssignment& s) const {
    std::string mode = force_mode(s.force_mode);
    // `force_mode` ends in a blank meant for a value that follows. A release has no value, so the
    // blank is removed and the mode is added behind the word, giving "x <= release in".
    if (!mode.empty()) mode.pop_back();
    return target(s.target) + " <= release" + (mode.empty() ? "" : " " + mode);
  }
  // The leading "call" shows that the parser took a bare name as a procedure call, which the name
  // alone would not reveal.
  std::string operator()(const WithTokenSpan<CallOrIndexed>& c) const { return "call " + to_vhdl(c); }
  std::string operator()(const IfStatement& i) const {
    // The first branch follows "if" and the separator turns the others into "elsif", so a single
    // list covers both: "if a then [null] elsif b then [null] else [null] end if".
    std::string out =
        "if " + join_each(i.conditionals.branches, " elsif ", [](const ConditionalBranch<SequentialStatements>& b) {
          return to_vhdl(b.condition) + " then " + outline(b.value);
        });
    if (i.conditionals.else_value) out += " else " + outline(i.conditionals.else_value->value);
    return out + " end if";
  }
  std::string operator()(const CaseStatement& c) const {
    // The question mark of a matching case is set off by a blank, so the expected text reads "case
    // ? x is" and not "case? x is".
    std::string out = std::string("case ") + (c.matching ? "? " : "") + to_vhdl(c.expression) + " is";
    for (const auto& a : c.alternatives) {
      out += " when " + join_each(a.choices, " | ", [](const WithTokenSpan<Choice>& ch) { return to_vhdl(ch); }) +
             " => " + outline(a.value);
    }
    return out + " end case";
  }
  std::string operator()(const LoopStatement& l) const {
    std::string out;
    // Without an iteration scheme the prefix stays empty and the outline starts with "loop". The
    // while and for prefixes end in a blank to join up with that word.
    if (l.iteration_scheme) {
      if (const auto* w = std::get_if<IterationScheme::While>(&l.iteration_scheme->value)) {
        out = "while " + to_vhdl(w->condition) + " ";
      } else {
        const auto& f = std::get<IterationScheme::For>(l.iteration_scheme->value);
        out = "for " + f.parameter.tree.item.to_string() + " in " + to_vhdl(f.range) + " ";
      }
    }
    return out + "loop " + outline(l.statements) + " end loop";
  }
  std::string operator()(const NextStatement& n) const { return loop_control("next", n.loop_label, n.condition); }
  std::string operator()(const ExitStatement& e) const { return loop_control("exit", e.loop_label, e.condition); }
  std::string operator()(const ReturnStatement& r) const {
    std::string out = r.expression ? "return " + to_vhdl(*r.expression) : "return";
    // Conditional return values are stored like those of an object declaration: the first value
    // apart, then pairs of a condition and the next value.
    for (const ConditionalElse& e : r.else_values) out += " when " + to_vhdl(e.condition) + " else " + to_vhdl(e.value);
    return out;
  }
  std::string operator()(const NullStatement&) const { return "null"; }
  std::string operator()(const SequentialBlockStatement& b) const {
    return "block " + outline(b.declarations) + " begin " + outline(b.statements) + " end block";
  }

  // Shared by next and exit, which differ in their keyword alone. Label and condition are
  // independent, so the results range from "exit" to "exit l when c".
  static std::string loop_control(std::string word, const std::optional<WithRef<Ident>>& label,
                                  const std::optional<WithTokenSpan<Expression>>& condition) {
    if (label) word += " " + label->item.item.to_string();
    return word + optional_clause("when", condition);
  }
};

inline std::string outline(const SequentialStatement& statement) {
  return visit_deref(StatementOutliner{}, statement.value);
}

inline std::string outline(const SequentialStatements& statements) {
  return "[" +
         join_each(statements, "; ",
                   [](const LabeledSequentialStatement& s) {
                     // The label belongs to the wrapper and not to the statement, so it is added
                     // here: a null statement labelled l prints as "l: null". Outlining a
                     // statement on its own therefore shows no label.
                     return (s.label ? s.label->item.to_string() + ": " : std::string()) + outline(s.statement);
                   }) +
         "]";
}

// ---------------------------------------------------------------------------------------
// Expected diagnostics

/// A diagnostic expected in a snippet: its message and the text it covers (the `nth`
/// occurrence of `at`); with `after` set, the empty range right after that text; with `at`
/// empty, the end-of-file position.
struct ExpectedDiagnostic {
  // Tests fill these fields by position, as in {"Expected ';'", "begin"}, and leave the last two
  // at their defaults, so the order of the fields matters.
  std::string message;
  std::string at;
  std::size_t nth = 0;
  bool after = false;
};

/// Where "Unexpected EOF" goes in a snippet without a final line end.
inline Range eof_range(std::string_view code) {
  // Walks the snippet to find the position behind its last character. A line feed moves to the
  // next line and resets the column; any other char counts as one column, so snippets should keep
  // to ASCII.
  Position p;
  for (char c : code) {
    if (c == '\n') {
      ++p.line;
      p.character = 0;
    } else {
      ++p.character;
    }
  }
  // The range is one column wide and lies just past the text: the nine characters of "attribute"
  // give columns 9 to 10 on the first line.
  return Range{p, Position{p.line, p.character + 1}};
}

inline Range expected_range(std::string_view code, const ExpectedDiagnostic& e) {
  // The empty text is tested first, so `nth` and `after` have no effect on an end-of-file
  // position.
  if (e.at.empty()) return eof_range(code);
  return e.after ? test_helpers::after(code, e.at, e.nth) : range_of(code, e.at, e.nth);
}

/// Compares diagnostics with the expected ones, message and range, in order.
inline void expect_diagnostics(std::string_view code, const std::vector<Diagnostic>& actual,
                               const std::vector<ExpectedDiagnostic>& expected) {
  // Both sides are turned into strings before the comparison, so a failure prints readable
  // messages and ranges. Comparing whole lists also catches a missing, additional or reordered
  // diagnostic.
  std::vector<std::string> got;
  std::vector<std::string> want;
  for (const Diagnostic& d : actual) got.push_back(d.message + " @ " + d.pos.range.debug());
  for (const ExpectedDiagnostic& e : expected) want.push_back(e.message + " @ " + expected_range(code, e).debug());
  EXPECT_EQ(got, want) << "in: " << code;
}

/// The source text a token span covers (one line of the snippet).
template <typename T>
std::string span_text(const Parsed<T>& parsed, TokenSpan span) {
  // Runs from the start of the first token to the end of the last, so the end token is included
  // and a span of a single token gives that token's text.
  return parsed.text_of(
      Range{parsed.tokens.at(span.start_token).range().start, parsed.tokens.at(span.end_token).range().end});
}

/// The pushed diagnostics followed by the returned error, if any: everything a caller sees.
template <typename T>
std::vector<Diagnostic> all_diagnostics(const Parsed<T>& parsed) {
  // Works on a copy, so the parse result stays as it was. The returned error goes last, and
  // expected lists have to follow that order.
  std::vector<Diagnostic> out = parsed.diagnostics;
  if (!parsed.ok()) out.push_back(parsed.error());
  return out;
}

}  // namespace zevrik::test_helpers
