/// @file concurrent_outline.h
/// @brief Test helpers: one-line VHDL-like outlines of concurrent statements, configuration
/// records, context clauses and design units, in the style of the declaration outlines.
#pragma once

#include <string>
#include <vector>

#include "ast/any_design_unit.h"
#include "syntax/outline.h"

namespace zevrik::test_helpers {

// Turns parsed concurrent statements, configurations, context items and design units into one line
// of text, so that tests can compare a tree with a string. A set of outline() overloads does the
// work: ConcurrentOutliner handles single statements, and lists and nested bodies call back into
// the overloads. Optional parts are written with their own leading space and vanish when absent,
// so callers join them without testing for gaps. The text is rebuilt from the tree and may differ
// from the source in order and punctuation.
inline std::string outline(const ConcurrentStatement& statement);
// Declared early because generate bodies and blocks contain statement lists, and their outlines
// call this function before its definition.
inline std::string outline(const ConcurrentStatements& statements);
// Declared early because configuration items and block configurations contain each other.
inline std::string outline(const BlockConfiguration& block);

// Joins names with ", " and adds no brackets; an empty list gives an empty string.
inline std::string names(const std::vector<WithTokenSpan<Name>>& list) {
  return join_each(list, ", ", [](const WithTokenSpan<Name>& n) { return to_vhdl(n); });
}

// Writes the body of a generate statement, so nested statements recurse through outline(). A body
// with a label l and one assignment gives "l: [s <= a]". If it also has declarations and its own
// end, it gives "l: [signal s : bit] begin [s <= a] end;".
inline std::string value_text(const GenerateBody& body) {
  std::string out;
  if (body.alternative_label) out += body.alternative_label->tree.item.to_string() + ": ";
  // Tests for the presence of a declarative part, not for its content. An empty part still prints
  // "[] begin", which keeps it apart from a body without one.
  if (body.declarations) out += outline(body.declarations->declarations) + " begin ";
  out += outline(body.statements);
  if (body.end_token) out += " end;";
  return out;
}

// Writes the parts in one fixed order, whatever their order in the source, so a test of misplaced
// parts must rely on diagnostics. Each part brings its leading space, and a block without a header
// adds nothing.
inline std::string header(const BlockHeader& h) {
  std::string out;
  if (h.generic_clause) out += " generic " + outline(*h.generic_clause);
  // Called without a test for presence: map_aspect gives an empty string when there is no map.
  out += map_aspect("generic", h.generic_map);
  if (h.port_clause) out += " port " + outline(*h.port_clause);
  out += map_aspect("port", h.port_map);
  return out;
}

/// Outlines each kind of concurrent statement.
struct ConcurrentOutliner {
  std::string operator()(const ConcurrentProcedureCall& c) const {
    // The explicit std::string is needed, because both sides would otherwise be character
    // pointers, which cannot be added.
    return std::string(c.postponed ? "postponed " : "") + "call " + to_vhdl(c.call);
  }
  std::string operator()(const BlockStatement& b) const {
    std::string out = "block";
    // The parentheses are written here and do not come from the tree, so a guard whose ")" is
    // missing in the source prints the same.
    if (b.guard_condition) out += " (" + to_vhdl(*b.guard_condition) + ")";
    if (b.is_token) out += " is";
    return out + header(b.header) + " " + outline(b.declarations) + " begin " + outline(b.statements) + " end block";
  }
  std::string operator()(const ProcessStatement& p) const {
    std::string out = p.postponed ? "postponed process" : "process";
    // No list prints nothing and an empty list prints " ()", so the two stay distinct in the
    // outline.
    if (p.sensitivity_list) {
      const SensitivityList& list = p.sensitivity_list->item;
      // The "all" form is tested first, so names() is dereferenced only when the list really holds
      // names.
      out += list.is_all() ? " (all)" : " (" + names(*list.names()) + ")";
    }
    if (p.is_token) out += " is";
    return out + " " + outline(p.declarations) + " begin " + outline(p.statements) + " end process";
  }
  std::string operator()(const ConcurrentAssertStatement& a) const {
    // The assertion is the same node type as in sequential code, so the sequential outliner writes
    // it and only the prefix is added here.
    return std::string(a.postponed ? "postponed " : "") + StatementOutliner{}(a.statement);
  }
  std::string operator()(const ConcurrentSignalAssignment& s) const {
    return std::string(s.postponed ? "postponed " : "") +
           assignment(target(s.target), std::string("<= ") + (s.guarded ? "guarded " : "") + delay(s.delay_mechanism),
                      s.right_hand_side);
  }
  std::string operator()(const InstantiationStatement& i) const {
    std::string out;
    if (const auto* c = std::get_if<InstantiatedUnit::Component>(&i.unit.value)) {
      out = "component " + to_vhdl(c->name);
    } else if (const auto* e = std::get_if<InstantiatedUnit::Entity>(&i.unit.value)) {
      out = "entity " + to_vhdl(e->name);
      // The architecture is optional and follows without a space, giving "entity work.e(rtl)" or
      // just "entity work.e".
      if (e->architecture) out += "(" + e->architecture->item.item.to_string() + ")";
    } else {
      // The last alternative is fetched with std::get, which throws if a further kind of unit is
      // ever added without a branch here.
      out = "configuration " + to_vhdl(std::get<InstantiatedUnit::Configuration>(i.unit.value).name);
    }
    return out + map_aspect("generic", i.generic_map) + map_aspect("port", i.port_map);
  }
  std::string operator()(const ForGenerateStatement& g) const {
    return "for " + g.index_name.tree.item.to_string() + " in " + to_vhdl(g.discrete_range) + " generate " +
           value_text(g.body) + " end generate";
  }
  std::string operator()(const IfGenerateStatement& g) const {
    // The separator supplies the later keywords, so two branches give "if a generate [] elsif b
    // generate []". Every branch repeats its own "generate".
    std::string out = "if " + join_each(g.conditionals.branches, " elsif ", [](const ConditionalBranch<GenerateBody>& b) {
                        return to_vhdl(b.condition) + " generate " + value_text(b.value);
                      });
    if (g.conditionals.else_value) out += " else generate " + value_text(g.conditionals.else_value->value);
    return out + " end generate";
  }
  std::string operator()(const PslDirective& p) const {
    // The directive is printed from its token kind and not from source text, followed by each name
    // after a space.
    std::string out = "psl " + std::string(kind_str(p.verb));
    for (const auto& name : p.names) out += " " + name.item.item.to_string();
    return out;
  }
  std::string operator()(const CaseGenerateStatement& g) const {
    std::string out = "case " + to_vhdl(g.sels.expression) + " generate";
    for (const auto& a : g.sels.alternatives) {
      // Choices of one alternative are joined with " | ", so two choices and a default read "when
      // 0 | 1 => [] when others => []".
      out += " when " + join_each(a.choices, " | ", [](const WithTokenSpan<Choice>& c) { return to_vhdl(c); }) +
             " => " + value_text(a.value);
    }
    return out + " end generate";
  }
};

inline std::string outline(const ConcurrentStatement& statement) {
  // The outliner has no catch-all overload, so a new kind of concurrent statement needs its own
  // operator() there.
  return visit_deref(ConcurrentOutliner{}, statement.value);
}

inline std::string outline(const ConcurrentStatements& statements) {
  // The brackets mark where a list starts and ends, which keeps nested bodies readable. An empty
  // list gives "[]", and two statements give "[s <= a; l: block [] begin [] end block]".
  return "[" +
         join_each(statements, "; ",
                   [](const LabeledConcurrentStatement& s) {
                     // The empty std::string gives both branches of the condition the same type.
                     // An unlabelled statement gets no prefix, not even a ":".
                     return (s.label ? s.label->item.to_string() + ": " : std::string()) + outline(s.statement.item);
                   }) +
         "]";
}

// ---------------------------------------------------------------------------------------
// Configurations

inline std::string entity_aspect(const EntityAspect& aspect) {
  if (const auto* e = std::get_if<EntityAspect::Entity>(&aspect.value)) {
    return "entity " + to_vhdl(e->name) + (e->architecture ? "(" + e->architecture->item.to_string() + ")" : "");
  }
  if (const auto* c = std::get_if<EntityAspect::Configuration>(&aspect.value)) return "configuration " + to_vhdl(c->name);
  // What remains after the entity and configuration forms is the open aspect, which has no data to
  // print.
  return "open";
}

// Each part starts with a space and the closing ";" is left to the caller. An entity aspect with a
// port map gives " use entity work.e(rtl) port map (a => x)", and a binding without any parts
// gives an empty string.
inline std::string binding(const BindingIndication& b) {
  std::string out = b.entity_aspect ? " use " + entity_aspect(*b.entity_aspect) : std::string();
  return out + map_aspect("generic", b.generic_map) + map_aspect("port", b.port_map);
}

inline std::string vunits(const std::vector<VUnitBindingIndication>& list) {
  // Each indication carries its own leading space and ";", so the separator is empty and several
  // of them simply follow each other.
  return join_each(list, "", [](const VUnitBindingIndication& v) { return " use vunit " + names(v.vunit_list) + ";"; });
}

inline std::string component_spec(const ComponentSpecification& spec) {
  std::string list;
  // labels() gives null for the two keyword forms, so a non-null pointer also decides which form
  // this is.
  if (const auto* labels = spec.instantiation_list.labels()) {
    list = join_each(*labels, ", ", [](const Ident& i) { return i.item.to_string(); });
  } else if (std::holds_alternative<InstantiationList::All>(spec.instantiation_list.value)) {
    list = "all";
  } else {
    list = "others";
  }
  return list + " : " + to_vhdl(spec.component_name);
}

inline std::string outline(const ConfigurationItem& item) {
  if (const auto* block = std::get_if<BlockConfiguration>(&item.value)) return outline(*block);
  const auto& c = std::get<ComponentConfiguration>(item.value);
  // The ";" belongs to the binding and is written only with it. With a binding the text begins
  // "for u1 : c use entity work.e;", without one it is just "for u1 : c". The verification units
  // come next, and a nested block configuration follows last.
  std::string out = "for " + component_spec(c.spec) + (c.bind_ind ? binding(*c.bind_ind) + ";" : "") + vunits(c.vunit_bind_inds);
  if (c.block_config) out += " " + outline(*c.block_config);
  return out + " end for;";
}

inline std::string outline(const BlockConfiguration& block) {
  std::string out = "for " + to_vhdl(block.block_spec);
  // Items may be block configurations themselves, so this recurses to the depth of the tree. Each
  // level closes with its own "end for;", as in "for rtl for u1 : c end for; end for;".
  for (const ConfigurationItem& item : block.items) out += " " + outline(item);
  return out + " end for;";
}

inline std::string outline(const ConfigurationSpecification& s) {
  // A specification has a binding in every case, unlike a component configuration, so the ";" is
  // unconditional. The closing "end for;" is optional in the source and is printed only when its
  // token was recorded.
  return "for " + component_spec(s.spec) + binding(s.bind_ind) + ";" + vunits(s.vunit_bind_inds) +
         (s.end_token ? " end for;" : "");
}

// ---------------------------------------------------------------------------------------
// Context clauses and design units

inline std::string outline(const ContextItem& item) {
  if (const auto* use = item.as_use()) return "use " + names(use->item.name_list) + ";";
  if (const auto* library = item.as_library()) {
    return "library " +
           join_each(library->item.name_list, ", ", [](const WithRef<Ident>& i) { return i.item.item.to_string(); }) +
           ";";
  }
  // With use and library clauses handled above, the item must be a context reference, so the
  // pointer is used without a check.
  return "context " + names(item.as_context()->item.name_list) + ";";
}

inline std::string outline(const ContextClause& clause) {
  // Items already end with ";", so a space is enough between them.
  return join_each(clause, " ", [](const ContextItem& i) { return outline(i); });
}

/// The unit's kind and name, e.g. "entity e", "architecture a of e", "package body p".
inline std::string unit_head(const AnyDesignUnit& unit) {
  // One visitor serves both variants below, which works because std::visit only needs an overload
  // for each alternative of the variant it is given. A new kind of design unit must be added here
  // or the call no longer compiles.
  struct Visitor {
    std::string operator()(const EntityDeclaration& u) const { return "entity " + u.ident.tree.item.to_string(); }
    std::string operator()(const ConfigurationDeclaration& u) const {
      return "configuration " + u.ident.tree.item.to_string() + " of " + to_vhdl(u.entity_name);
    }
    std::string operator()(const PackageDeclaration& u) const { return "package " + u.ident.tree.item.to_string(); }
    std::string operator()(const PackageInstantiation& u) const {
      // Only the name of the uninstantiated package is shown; a generic map of the instantiation
      // does not appear in this text.
      return "package " + u.ident.tree.item.to_string() + " is new " + to_vhdl(u.package_name);
    }
    std::string operator()(const ContextDeclaration& u) const {
      // Unlike the other heads, this one includes the contents, because the items are all that a
      // context declaration holds besides its name.
      return "context " + u.ident.tree.item.to_string() + " is " + outline(u.items);
    }
    std::string operator()(const ArchitectureBody& u) const {
      return "architecture " + u.ident.tree.item.to_string() + " of " + u.entity_name.item.item.to_string();
    }
    std::string operator()(const PackageBody& u) const { return "package body " + u.ident.tree.item.to_string(); }
  };
  if (const AnyPrimaryUnit* primary = unit.as_primary()) return std::visit(Visitor{}, primary->value);
  // A unit that is not primary is secondary, so the second pointer is used without a check.
  return std::visit(Visitor{}, unit.as_secondary()->value);
}

}  // namespace zevrik::test_helpers
