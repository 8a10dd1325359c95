/// @file shared_answers.cpp
/// @brief The answers shared by the analyses of all units.
#include "analysis/shared_answers.h"

#include "data/hash.h"
#include "data/internal_error.h"

namespace zevrik {

std::size_t SharedAnswers::KeyHash::operator()(const std::vector<const void*>& key) const {
  FnvHasher hasher;
  for (const void* identity : key) hasher.write_u64(reinterpret_cast<std::uintptr_t>(identity));
  return static_cast<std::size_t>(hasher.finish());
}

OverloadedName SharedAnswers::visible_set(const std::vector<const OverloadedName*>& sources,
                                          const std::function<OverloadedName()>& make) {
  std::vector<const void*> key;
  key.reserve(sources.size());
  for (const OverloadedName* source : sources) key.push_back(source->identity());
  {
    std::lock_guard lock(mutex_);
    auto [entry, first_ask] = visible_.try_emplace(key);
    if (entry->second.answer) return *entry->second.answer;
    // Most keys are asked for by one unit only: the first ask leaves the key alone, without
    // the sets it names, and a map made later at the same address only makes the answer be
    // kept one ask early.
    if (first_ask) return make();
  }
  // Made outside the lock: another thread may make the same answer meanwhile, and the first
  // one kept stays; both are equal.
  OverloadedName made = make();
  std::vector<OverloadedName> held;
  held.reserve(sources.size());
  for (const OverloadedName* source : sources) held.push_back(*source);
  std::lock_guard lock(mutex_);
  VisibleEntry& entry = visible_.at(key);
  if (!entry.answer) {
    entry.held = std::move(held);
    entry.answer = std::move(made);
    operators_.try_emplace(entry.answer->identity());
  }
  return *entry.answer;
}

const OperatorFunctions* SharedAnswers::operator_functions(const OverloadedName& set, std::size_t arity,
                                                           const std::function<OperatorFunctions()>& make) {
  if (arity >= std::tuple_size_v<decltype(OperatorEntry::by_arity)>) internal_error("An operator takes one or two operands");
  {
    std::lock_guard lock(mutex_);
    auto found = operators_.find(set.identity());
    if (found == operators_.end()) return nullptr;
    if (found->second.by_arity[arity]) return &*found->second.by_arity[arity];
  }
  OperatorFunctions made = make();
  std::lock_guard lock(mutex_);
  std::optional<OperatorFunctions>& kept = operators_.at(set.identity()).by_arity[arity];
  if (!kept) kept = std::move(made);
  return &*kept;
}

}  // namespace zevrik
