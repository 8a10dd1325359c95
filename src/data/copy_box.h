/// @file copy_box.h
/// @brief An owned value on the heap, copied deeply with its owner.
#pragma once

#include <memory>
#include <utility>

namespace zevrik {

/// Holds a T behind one pointer, or nothing; copying the box copies the T. For the parts of a
/// value that are large and mostly empty, so that the value itself stays small.
template <typename T>
class CopyBox {
 public:
  CopyBox() = default;
  CopyBox(const CopyBox& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  CopyBox& operator=(const CopyBox& other) {
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  CopyBox(CopyBox&&) noexcept = default;
  CopyBox& operator=(CopyBox&&) noexcept = default;

  const T* get() const { return value_.get(); }
  T* get() { return value_.get(); }
  /// The value, made empty first when there is none.
  T& ensure() {
    if (!value_) value_ = std::make_unique<T>();
    return *value_;
  }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace zevrik
