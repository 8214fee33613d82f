// A text of at most 255 code page 437 bytes: the one string type of the game.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace astrion {

class ShortString {
 public:
  static constexpr std::size_t kCapacity = 255;

  constexpr ShortString() = default;
  // Takes the bytes as they are; anything beyond the capacity is dropped.
  constexpr explicit ShortString(std::string_view bytes) { Append(bytes); }

  constexpr std::size_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  constexpr bool Full() const { return length_ == kCapacity; }
  // 0-based; reading at or past the length gives 0.
  constexpr std::uint8_t operator[](std::size_t index) const {
    return index < length_ ? bytes_[index] : std::uint8_t{0};
  }
  constexpr void Set(std::size_t index, std::uint8_t byte) {
    if (index < length_) bytes_[index] = byte;
  }

  constexpr void Clear() { length_ = 0; }
  // Keeps the first `length` bytes (no-op when already shorter).
  constexpr void Truncate(std::size_t length) {
    if (length < length_) length_ = static_cast<std::uint8_t>(length);
  }
  // False when the string is full and the byte was dropped.
  constexpr bool Append(std::uint8_t byte) {
    if (Full()) return false;
    bytes_[length_++] = byte;
    return true;
  }
  constexpr void Append(std::string_view bytes) {
    for (char c : bytes) Append(static_cast<std::uint8_t>(c));
  }
  constexpr void Append(const ShortString& other) {
    for (std::size_t i = 0; i < other.length_; ++i) Append(other.bytes_[i]);
  }
  // Removes the first `count` bytes.
  constexpr void EraseFront(std::size_t count) {
    if (count >= length_) {
      length_ = 0;
      return;
    }
    for (std::size_t i = count; i < length_; ++i) bytes_[i - count] = bytes_[i];
    length_ = static_cast<std::uint8_t>(length_ - count);
  }

  constexpr const std::uint8_t* Data() const { return bytes_.data(); }
  std::string_view View() const {
    return {reinterpret_cast<const char*>(bytes_.data()), length_};
  }

  friend constexpr bool operator==(const ShortString& a, const ShortString& b) {
    if (a.length_ != b.length_) return false;
    for (std::size_t i = 0; i < a.length_; ++i) {
      if (a.bytes_[i] != b.bytes_[i]) return false;
    }
    return true;
  }

 private:
  std::array<std::uint8_t, kCapacity> bytes_{};
  std::uint8_t length_ = 0;
};

}  // namespace astrion
