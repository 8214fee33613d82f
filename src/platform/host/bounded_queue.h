// A ring of fixed capacity, for queues that must never allocate.
#pragma once

#include <array>
#include <cstddef>

namespace astrion {

template <typename T, std::size_t kCapacity>
class BoundedQueue {
 public:
  bool Empty() const { return count_ == 0; }
  bool Full() const { return count_ == kCapacity; }
  std::size_t Size() const { return count_; }
  std::size_t Room() const { return kCapacity - count_; }
  void Push(T value) {
    items_[(head_ + count_) % kCapacity] = value;
    ++count_;
  }
  T Pop() {
    const T value = items_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return value;
  }
  void PopBack() { --count_; }
  const T& Back() const { return items_[(head_ + count_ - 1) % kCapacity]; }
  // The `index`th item from the front.
  const T& At(std::size_t index) const { return items_[(head_ + index) % kCapacity]; }
  void Clear() { count_ = 0; }
  // Keeps the items for which `keep(index)` holds, in order.
  template <typename Keep>
  void Filter(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count_; ++i) {
      if (keep(i)) items_[(head_ + kept++) % kCapacity] = items_[(head_ + i) % kCapacity];
    }
    count_ = kept;
  }

 private:
  std::array<T, kCapacity> items_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace astrion
