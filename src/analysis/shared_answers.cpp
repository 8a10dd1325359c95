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
  auto found = visible_.find(key);
  if (found == visible_.end()) {
    // Most keys are asked for by one unit only: the first ask leaves the key alone, without
    // the sets it names, and a map made later at the same address only makes the answer be
    // kept one ask early.
    auto [entry, first_ask] = visible_.emplace(std::move(key), std::make_unique<VisibleEntry>());
    if (first_ask) return make();
    found = entry;
  }
  VisibleEntry& entry = *found->second;
  if (const Kept* kept = entry.kept.load(std::memory_order_acquire)) return kept->answer;
  // Made outside the lock: another thread may make the same answer meanwhile, and the first
  // one kept stays; both are equal.
  auto made = std::make_unique<Kept>(make());
  made->held.reserve(sources.size());
  for (const OverloadedName* source : sources) made->held.push_back(*source);
  std::lock_guard lock(mutex_);
  if (const Kept* kept = entry.kept.load(std::memory_order_acquire)) return kept->answer;
  Kept* kept = made.get();
  kept_.push_back(std::move(made));
  by_answer_.emplace(kept->answer.identity(), kept);
  entry.kept.store(kept, std::memory_order_release);
  return kept->answer;
}

const OperatorFunctions* SharedAnswers::operator_functions(const OverloadedName& set, std::size_t arity,
                                                           const std::function<OperatorFunctions()>& make) {
  if (arity >= std::tuple_size_v<decltype(Kept::by_arity)>) internal_error("An operator takes one or two operands");
  auto found = by_answer_.find(set.identity());
  if (found == by_answer_.end()) return nullptr;
  Kept& kept = *found->second;
  if (const OperatorFunctions* functions = kept.by_arity[arity].load(std::memory_order_acquire)) return functions;
  auto made = std::make_unique<const OperatorFunctions>(make());
  std::lock_guard lock(mutex_);
  if (const OperatorFunctions* functions = kept.by_arity[arity].load(std::memory_order_acquire)) return functions;
  kept.by_arity[arity].store(made.get(), std::memory_order_release);
  kept.owned_by_arity[arity] = std::move(made);
  return kept.by_arity[arity].load(std::memory_order_relaxed);
}

const CallCandidates* SharedAnswers::call_candidates(const OverloadedName& set,
                                                     const std::function<CallCandidates()>& make) {
  auto found = by_answer_.find(set.identity());
  if (found == by_answer_.end()) return nullptr;
  Kept& kept = *found->second;
  if (const CallCandidates* calls = kept.calls.load(std::memory_order_acquire)) return calls;
  auto made = std::make_unique<const CallCandidates>(make());
  std::lock_guard lock(mutex_);
  if (const CallCandidates* calls = kept.calls.load(std::memory_order_acquire)) return calls;
  kept.calls.store(made.get(), std::memory_order_release);
  kept.owned_calls = std::move(made);
  return kept.calls.load(std::memory_order_relaxed);
}

}  // namespace zevrik
