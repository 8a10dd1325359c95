/// @file shared_answers.h
/// @brief What the analyses of all units share, on any thread: the overload sets that use
/// clauses make visible, the operator functions of an overload set by arity, and the call
/// candidates of an overload set.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <tbb/concurrent_unordered_map.h>

#include "named_entity/named_entities.h"
#include "named_entity/views.h"

namespace zevrik {

/// A function of an operator with what the choice among them asks of it, read once per set:
/// the base types of its formals and of its return type.
struct OperatorCandidate {
  OverloadedEnt ent;
  std::array<std::optional<TypeEnt>, 2> formal_bases;
  TypeEnt return_base;
};

/// One candidate filed under the base type of its formal at one operand position.
struct FiledOperator {
  const AnyEnt* formal_base;
  std::uint32_t index;

  friend bool operator<(const FiledOperator& a, const FiledOperator& b) {
    return a.formal_base != b.formal_base ? std::less<>()(a.formal_base, b.formal_base) : a.index < b.index;
  }
};

/// The functions of an operator set with one arity, in the set's order, and for each operand
/// position the candidates sorted by the base type of their formal there, then by index: one
/// block per set instead of a map node and a list per base type.
struct OperatorFunctions {
  std::vector<OperatorCandidate> candidates;
  std::array<std::vector<FiledOperator>, 2> by_formal;
  /// For each operand position, the candidates (by ascending index) whose formal there takes
  /// an actual of universal_integer ([0]) or universal_real ([1]): a formal of an integer
  /// (real) type or of that universal type itself. Kept for large sets only; a set shared by
  /// the threads has them read before it is published and never written after, a unit's own
  /// set on its first ask, by the unit's one thread.
  mutable std::array<std::array<std::vector<FiledOperator>, 2>, 2> universal_takers;
  mutable bool universal_takers_read = false;

  /// The candidates (by ascending index) whose formal at `position` has base type `base`.
  std::span<const FiledOperator> filed_under(std::size_t position, const AnyEnt& base) const {
    const std::vector<FiledOperator>& filed = by_formal[position];
    const auto first = std::lower_bound(filed.begin(), filed.end(), FiledOperator{&base, 0});
    auto last = first;
    while (last != filed.end() && last->formal_base == &base) ++last;
    return {first, last};
  }
};

/// What the choice among the overloads of a call reads of one candidate.
struct CallCandidate {
  OverloadedEnt ent;
  std::optional<TypeEnt> return_type;
  std::uint32_t formal_count = 0;
  /// The fewest positional actuals after which every formal left has a default.
  std::uint32_t required = 0;
  /// Where the slots of its formals' base types start, when every formal is an object or a
  /// file (`objects_and_files_only`); it has none otherwise.
  std::uint32_t first_base = 0;
  bool procedure = false;
  /// Looked up on the candidate itself, not through an alias.
  bool uninstantiated = false;
  bool objects_and_files_only = false;
};

/// The candidates of one overload set in the set's order, read once for the many calls that
/// name the same set. Made from the set's members alone, which never change once they are in
/// a set.
class CallCandidates {
 public:
  /// The callable candidates of one kind (functions or procedures) of a large set, as
  /// indexes in the set's order, and what the count of positional actuals decides of them:
  /// a call then reads the few candidates its count leaves instead of the whole set.
  struct KindIndex {
    std::uint32_t of_kind = 0;
    /// Meaningful when `of_kind` is not 0.
    std::uint32_t last_of_kind = 0;
    /// Those of the kind that are instantiated.
    std::vector<std::uint32_t> callable;
    /// By count of positional actuals, from none to the most formals of a callable one: those
    /// the count lets through (every formal an object or file, the count not below the
    /// required and not above the formals), and those only a full trial decides (some
    /// formal no object or file, the count not above the formals).
    std::vector<std::vector<std::uint32_t>> fit_by_count;
    std::vector<std::vector<std::uint32_t>> trial_by_count;
  };

  /// Reads the candidates of `set`; the base types of the formals too when `in_full`, else
  /// each on its first ask. A reading `kept` for many calls indexes a large set by kind.
  static CallCandidates read(const OverloadedName& set, bool in_full, bool kept = true);
  /// Reads `set` for one call as `read(set, false, false)` does, taking from `earlier` (a
  /// reading of the same kind) each candidate whose entity stands at the same place, with the
  /// formal bases read so far: a set that changes with each completed body keeps most members.
  static CallCandidates read_after(const OverloadedName& set, const CallCandidates& earlier);

  const std::vector<CallCandidate>& candidates() const { return candidates_; }
  /// Whether some function needs no actual, so that `f(i)` may index its result.
  bool has_function_without_actuals() const { return function_without_actuals_; }
  std::vector<OverloadedEnt> entities() const;
  /// The index of the candidates of a kind; null for a small set or one read for one call.
  const KindIndex* kind_index(bool procedure) const {
    return indexed_ ? &by_kind_[procedure ? 1 : 0] : nullptr;
  }
  /// The base type of formal `i` of `candidate`, one of these whose formals are all objects or files.
  TypeEnt formal_base(const CallCandidate& candidate, std::size_t i) const {
    const std::optional<TypeEnt>& slot = formal_bases_[candidate.first_base + i];
    return slot ? *slot : read_formal_base(candidate, i);
  }

 private:
  TypeEnt read_formal_base(const CallCandidate& candidate, std::size_t i) const;

  void index_by_kind();

  std::vector<CallCandidate> candidates_;
  bool function_without_actuals_ = false;
  bool indexed_ = false;
  std::array<KindIndex, 2> by_kind_;
  // A call reads the bases of the few formals its actuals take, and a large set read in full
  // for a call or two would cost more than the calls. A set shared by the threads is read in
  // full before it is published and never written after; only a unit's own set is written
  // here, by the unit's one thread. Sized once, so a slot never moves.
  mutable std::vector<std::optional<TypeEnt>> formal_bases_;
};

/// Answers keyed by the identities of overload sets (`OverloadedName::identity`). Every kept
/// answer holds copies of the sets it is keyed by: a set that is changed later copies its map
/// first and so gets a new identity, and no other map can take a held identity while the
/// answer lives. An answer is made once, from finished sets only, so every thread and every order
/// of analysis gets the same one. Owned by the design root; safe on any thread.
class SharedAnswers {
 public:
  /// The set the use clauses make visible when `sources` are all that the visible regions
  /// offer under a designator, in offer order; `make` computes it, and the answer is kept
  /// from the second ask on.
  OverloadedName visible_set(const std::vector<const OverloadedName*>& sources,
                             const std::function<OverloadedName()>& make);

  /// The functions of `set` with `arity` formals (0 to 2) when `set` is one that
  /// `visible_set` handed out; `make` computes them on the first ask. The result stays
  /// valid and unchanged while the root lives. Null for any other set: a set merged in one
  /// unit is asked for in that unit only, and keeping it would only hold memory.
  const OperatorFunctions* operator_functions(const OverloadedName& set, std::size_t arity,
                                              const std::function<OperatorFunctions()>& make);
  /// The call candidates of `set` on the same terms: kept for a set that `visible_set` handed
  /// out, made by `make` on the first ask; null for any other set.
  const CallCandidates* call_candidates(const OverloadedName& set, const std::function<CallCandidates()>& make);

 private:
  struct KeyHash {
    std::size_t operator()(const std::vector<const void*>& key) const;
  };
  // What is kept for a key from its second ask on, written once and never changed after it
  // is published (the operator functions are each published once as well).
  struct Kept {
    explicit Kept(OverloadedName made) : answer(std::move(made)) {}
    std::vector<OverloadedName> held;
    OverloadedName answer;
    std::array<std::atomic<const OperatorFunctions*>, 3> by_arity{};
    std::array<std::unique_ptr<const OperatorFunctions>, 3> owned_by_arity;
    std::atomic<const CallCandidates*> calls{nullptr};
    std::unique_ptr<const CallCandidates> owned_calls;
  };
  // No answer yet after the first ask.
  struct VisibleEntry {
    std::atomic<const Kept*> kept{nullptr};
  };

  // Every thread of a parallel analysis asks on most lookups of an operator, so answers are
  // read without a lock; the mutex only orders the rare writes of what is kept.
  std::mutex mutex_;
  tbb::concurrent_unordered_map<std::vector<const void*>, std::unique_ptr<VisibleEntry>, KeyHash> visible_;
  // By the identity of a kept answer.
  tbb::concurrent_unordered_map<const void*, Kept*> by_answer_;
  std::vector<std::unique_ptr<Kept>> kept_;
};

}  // namespace zevrik
