/// @file formal_region.cpp
/// @brief Parameters, lookup by designator and splitting of formal regions.
#include "named_entity/formal_region.h"

#include "data/internal_error.h"
#include "named_entity/any_ent.h"

namespace zevrik {

// Decides which interface elements count as parameters and builds, searches and splits formal
// lists on that rule. The kind is read directly, without following aliases.
bool is_parameter(const AnyEnt& ent) {
  if (ent.kind.is<AnyEntKind::InterfaceFile>()) return true;
  const auto* object = ent.kind.as<Object>();
  return object && object->is_interface();
}

void FormalRegion::add(const AnyEnt& param) {
  if (!is_parameter(param)) internal_error("assertion failed: ParameterEnt::is_parameter(ent)");
  // The dereference holds because from_any accepts both kinds that is_parameter lets through.
  push(*InterfaceEnt::from_any(param));
}

Result<std::pair<std::size_t, InterfaceEnt>, Diagnostic> FormalRegion::lookup(const SrcPos& pos,
                                                                              const Designator& designator) const {
  // A linear scan in declaration order, so with equal designators the first wins; the index
  // returned counts from zero.
  for (std::size_t i = 0; i < elements_.size(); ++i) {
    if (elements_[i].ent().designator == designator) return std::make_pair(i, elements_[i]);
  }
  return make_err(Diagnostic(pos, "No declaration of '" + designator.to_string() + "'", ErrorCode::Unresolved));
}

std::variant<FormalRegion, std::vector<InterfaceEnt>> FormalRegion::into_parameters() && {
  std::vector<InterfaceEnt> others = collect_filtered_formals(elements_);
  // The elements are moved out only when nothing was filtered. A list of object, type, file yields
  // just the type.
  if (others.empty()) return std::move(*this);
  return others;
}

std::vector<InterfaceEnt> collect_filtered_formals(const std::vector<InterfaceEnt>& elements) {
  std::vector<InterfaceEnt> others;
  for (const InterfaceEnt& element : elements) {
    if (!is_parameter(element.ent())) others.push_back(element);
  }
  return others;
}

}  // namespace zevrik
