/// @file lock.h
/// @brief The per-unit analysis lock: a reader-writer lock with atomic downgrade over a unit's
/// syntax tree and its analysis result, so that each unit is analysed once and readers only
/// ever see a whole result.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "ast/any_design_unit.h"
#include "data/diagnostic.h"
#include "named_entity/arena.h"

namespace zevrik {

/// What a unit's analysis leaves behind.
struct AnalysisResult {
  /// Everything the analysis reported, in the order reported.
  std::vector<Diagnostic> diagnostics;
  /// The unit's own finished arena plus every arena linked into it during the analysis.
  LinkedArenas arena;
  /// The analysis stopped on a circular dependency.
  bool has_circular_dependency = false;
  /// The entity the analysis declared for the unit itself, kept here so that the units that
  /// use it need not read its syntax tree; none when the analysis stopped before declaring it.
  std::optional<EntityId> unit_entity;
};

/// What a unit lock guards: the syntax tree (analysis writes entity ids into its reference
/// slots) and the result, absent until the unit is analysed.
struct UnitData {
  AnyDesignUnit unit;
  std::optional<AnalysisResult> result;
};

class UnitAnalysisLock;

/// Shared access to a unit; releases it when dropped.
class UnitReadGuard {
 public:
  UnitReadGuard(UnitReadGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
  UnitReadGuard& operator=(UnitReadGuard&& other) noexcept;
  UnitReadGuard(const UnitReadGuard&) = delete;
  UnitReadGuard& operator=(const UnitReadGuard&) = delete;
  ~UnitReadGuard() { release(); }

  const AnyDesignUnit& unit() const;
  const std::optional<AnalysisResult>& result() const;
  /// Releases the lock before the guard is dropped.
  void release();

 private:
  friend class UnitAnalysisLock;
  friend class UnitWriteGuard;
  explicit UnitReadGuard(UnitAnalysisLock& lock) : lock_(&lock) {}
  UnitAnalysisLock* lock_;
};

/// Exclusive access to a unit; releases it when dropped.
class UnitWriteGuard {
 public:
  UnitWriteGuard(UnitWriteGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
  UnitWriteGuard& operator=(UnitWriteGuard&& other) noexcept;
  UnitWriteGuard(const UnitWriteGuard&) = delete;
  UnitWriteGuard& operator=(const UnitWriteGuard&) = delete;
  ~UnitWriteGuard() { release(); }

  AnyDesignUnit& unit() const;
  std::optional<AnalysisResult>& result() const;
  /// Becomes shared access without letting another writer in between. A unit without a
  /// result is the internal error "Cannot downgrade unit without result".
  UnitReadGuard downgrade() &&;
  /// Releases the lock before the guard is dropped.
  void release();

 private:
  friend class UnitAnalysisLock;
  explicit UnitWriteGuard(UnitAnalysisLock& lock) : lock_(&lock) {}
  UnitAnalysisLock* lock_;
};

/// The answer of `UnitAnalysisLock::entry`: `UnitReadGuard` when the unit is analysed (the
/// result is present), `UnitWriteGuard` when it is not and this caller is to analyse it.
using UnitEntry = std::variant<UnitReadGuard, UnitWriteGuard>;

/// A reader-writer lock over one unit's `UnitData`. Readers are let in whenever no writer
/// holds the lock: a thread may hold a unit shared and ask for it shared again (a unit used
/// twice in one analysis), which a writer-preferring lock would turn into a deadlock with a
/// waiting writer.
class UnitAnalysisLock {
 public:
  explicit UnitAnalysisLock(AnyDesignUnit unit) : data_{std::move(unit), std::nullopt} {}
  UnitAnalysisLock(const UnitAnalysisLock&) = delete;
  UnitAnalysisLock& operator=(const UnitAnalysisLock&) = delete;

  /// Waits for shared access.
  UnitReadGuard read();
  /// Waits for exclusive access.
  UnitWriteGuard write();

  /// Shared access when the unit has a result; else exclusive access, taken after the
  /// shared one is released and checked again, so a thread that lost the race to analyse
  /// the unit gets the winner's result instead of analysing it a second time.
  UnitEntry entry();

 private:
  friend class UnitReadGuard;
  friend class UnitWriteGuard;

  void lock_shared();
  void unlock_shared();
  void lock_exclusive();
  void unlock_exclusive();
  void downgrade();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t readers_ = 0;
  bool writer_ = false;
  UnitData data_;
};

}  // namespace zevrik
