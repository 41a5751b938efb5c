#pragma once

// OptionalBox is an optional value kept on the heap. A field that few
// elements of a large list have, and that is large itself, then costs every
// element one pointer instead of its whole size: a catalog of a hundred
// thousand models and more, of which a few carry a manufacturer's evidence,
// is mostly that field's room otherwise.
//
// It reads like std::optional (has_value, *, ->, emplace, reset) and copies
// like a value: a copy has a box of its own.

#include <memory>
#include <utility>

namespace lumakor {

template <class T>
class OptionalBox {
 public:
  using value_type = T;

  OptionalBox() = default;
  OptionalBox(T value) : box_(std::make_unique<T>(std::move(value))) {}  // NOLINT(google-explicit-constructor)
  OptionalBox(const OptionalBox& other) : box_(other.box_ ? std::make_unique<T>(*other.box_) : nullptr) {}
  OptionalBox(OptionalBox&&) noexcept = default;
  OptionalBox& operator=(const OptionalBox& other) {
    if (this != &other) box_ = other.box_ ? std::make_unique<T>(*other.box_) : nullptr;
    return *this;
  }
  OptionalBox& operator=(OptionalBox&&) noexcept = default;
  ~OptionalBox() = default;

  [[nodiscard]] bool has_value() const { return box_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  const T& operator*() const { return *box_; }
  T& operator*() { return *box_; }
  const T* operator->() const { return box_.get(); }
  T* operator->() { return box_.get(); }

  // emplace puts a new value in the box and returns it.
  template <class... Args>
  T& emplace(Args&&... args) {
    box_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *box_;
  }
  void reset() { box_.reset(); }

  friend bool operator==(const OptionalBox& a, const OptionalBox& b) {
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
    return *a == *b;
  }

 private:
  std::unique_ptr<T> box_;
};

}  // namespace lumakor
