/// @file formal_region.h
/// @brief The elements of one interface list (generics, ports or parameters), in order.
#pragma once

#include <cstddef>
#include <utility>
#include <variant>
#include <vector>

#include "ast/declarations.h"
#include "data/diagnostic.h"
#include "data/result.h"
#include "data/trim_capacity.h"
#include "named_entity/views.h"

namespace zevrik {

/// The interface elements of a generic, port or parameter list, in declaration order.
class FormalRegion {
 public:
  explicit FormalRegion(InterfaceListKind list_kind) : list_kind_(list_kind) {}
  FormalRegion(InterfaceListKind list_kind, std::vector<InterfaceEnt> elements)
      : elements_(std::move(elements)), list_kind_(list_kind) {
    for (const InterfaceEnt& element : elements_) note_kind(element);
  }

  InterfaceListKind list_kind() const { return list_kind_; }
  const std::vector<InterfaceEnt>& elements() const { return elements_; }
  std::size_t size() const { return elements_.size(); }
  bool empty() const { return elements_.empty(); }
  const InterfaceEnt& operator[](std::size_t i) const { return elements_[i]; }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

  /// Appends a parameter (an interface file or interface object); anything else is an
  /// internal error.
  void add(const AnyEnt& param);
  /// Appends any interface element (generic lists, port lists).
  void push(InterfaceEnt element) {
    note_kind(element);
    elements_.push_back(element);
  }
  /// Gives the list its exact size once it is complete.
  void trim() { trim_capacity(elements_); }
  /// Every element is an interface object or an interface file (always so for parameters).
  bool objects_and_files_only() const { return objects_and_files_only_; }

  /// The first element named `designator` with its place in the list, or
  /// "No declaration of '{designator}'" at `pos`.
  Result<std::pair<std::size_t, InterfaceEnt>, Diagnostic> lookup(const SrcPos& pos,
                                                                  const Designator& designator) const;

  /// This region when every element is a parameter, else the elements that are not.
  std::variant<FormalRegion, std::vector<InterfaceEnt>> into_parameters() &&;

 private:
  void note_kind(const InterfaceEnt& element) {
    if (element.kind() != InterfaceEnt::Kind::Object && element.kind() != InterfaceEnt::Kind::File) {
      objects_and_files_only_ = false;
    }
  }

  std::vector<InterfaceEnt> elements_;
  InterfaceListKind list_kind_;
  // Kept with the elements: a call's trial of every candidate asks for it.
  bool objects_and_files_only_ = true;
};

/// Whether `ent` is a parameter: an interface file, or an object with an interface part.
bool is_parameter(const AnyEnt& ent);

/// The elements, in order, whose entity is not a parameter; empty when all are parameters.
std::vector<InterfaceEnt> collect_filtered_formals(const std::vector<InterfaceEnt>& elements);

}  // namespace zevrik
