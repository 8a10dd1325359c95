/// @file lock.cpp
/// @brief The unit analysis lock over a mutex and a condition variable.
#include "analysis/lock.h"

#include "data/internal_error.h"

namespace zevrik {

UnitReadGuard& UnitReadGuard::operator=(UnitReadGuard&& other) noexcept {
  if (this != &other) {
    release();
    // The source guard is left empty, so just one of the two guards gives the hold back.
    lock_ = std::exchange(other.lock_, nullptr);
  }
  return *this;
}

const AnyDesignUnit& UnitReadGuard::unit() const {
  check(lock_ != nullptr, "read of a released unit guard");
  return lock_->data_.unit;
}

const std::optional<AnalysisResult>& UnitReadGuard::result() const {
  check(lock_ != nullptr, "read of a released unit guard");
  return lock_->data_.result;
}

void UnitReadGuard::release() {
  // The pointer is cleared as the hold is given back, so a second release, or the destructor after
  // an explicit one, does nothing.
  if (lock_ != nullptr) std::exchange(lock_, nullptr)->unlock_shared();
}

UnitWriteGuard& UnitWriteGuard::operator=(UnitWriteGuard&& other) noexcept {
  if (this != &other) {
    release();
    lock_ = std::exchange(other.lock_, nullptr);
  }
  return *this;
}

AnyDesignUnit& UnitWriteGuard::unit() const {
  check(lock_ != nullptr, "write through a released unit guard");
  return lock_->data_.unit;
}

std::optional<AnalysisResult>& UnitWriteGuard::result() const {
  check(lock_ != nullptr, "write through a released unit guard");
  return lock_->data_.result;
}

UnitReadGuard UnitWriteGuard::downgrade() && {
  check(lock_ != nullptr, "downgrade of a released unit guard");
  if (!lock_->data_.result) internal_error("Cannot downgrade unit without result");
  UnitAnalysisLock* lock = std::exchange(lock_, nullptr);
  lock->downgrade();
  // Takes over the shared hold that downgrade() has already counted; going through read() would
  // count this reader twice.
  return UnitReadGuard(*lock);
}

void UnitWriteGuard::release() {
  if (lock_ != nullptr) std::exchange(lock_, nullptr)->unlock_exclusive();
}

UnitReadGuard UnitAnalysisLock::read() {
  lock_shared();
  return UnitReadGuard(*this);
}

UnitWriteGuard UnitAnalysisLock::write() {
  lock_exclusive();
  return UnitWriteGuard(*this);
}

UnitEntry UnitAnalysisLock::entry() {
  UnitReadGuard shared = read();
  if (data_.result) return shared;
  // lock_exclusive waits until no reader is left, so keeping this guard would make the thread wait
  // for itself. For the same reason the caller may hold no other guard on a unit without a result.
  shared.release();
  UnitWriteGuard exclusive = write();
  if (data_.result) return std::move(exclusive).downgrade();
  return exclusive;
}

void UnitAnalysisLock::lock_shared() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !writer_; });
  ++readers_;
}

void UnitAnalysisLock::unlock_shared() {
  std::lock_guard lock(mutex_);
  check(readers_ > 0, "unit lock released by a reader that holds none");
  // Readers wait only for a writer to leave and writers for the count to reach zero, so going from
  // 2 to 1 would wake nobody usefully.
  if (--readers_ == 0) changed_.notify_all();
}

void UnitAnalysisLock::lock_exclusive() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !writer_ && readers_ == 0; });
  writer_ = true;
}

void UnitAnalysisLock::unlock_exclusive() {
  {
    std::lock_guard lock(mutex_);
    check(writer_, "unit lock released by a writer that holds none");
    writer_ = false;
  }
  // Readers and writers share one condition variable, so all are woken and each tests its own
  // condition again.
  changed_.notify_all();
}

void UnitAnalysisLock::downgrade() {
  {
    std::lock_guard lock(mutex_);
    check(writer_, "unit lock downgraded by a writer that holds none");
    // Both changes happen under one hold of the mutex, so no waiting writer can see the unit free
    // in between.
    writer_ = false;
    ++readers_;
  }
  // Waiting readers may come in now; waiting writers still see a reader.
  changed_.notify_all();
}

}  // namespace zevrik
