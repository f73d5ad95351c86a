// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Buffer<T> is a growable array of trivially copyable T whose growth
// reports failure as a value: Append() and Assign() return false, with the
// buffer unchanged, when memory runs out or a size would overflow. Nothing
// here throws.
//
// The library keeps everything it allocates in Buffers, so that running
// out of memory is an error code (io::OutOfMemory()) and never an
// exception: under a tight memory limit the C++ runtime may have no memory
// left to throw one with, and then ends the process instead. The memory
// comes from std::realloc and goes back with std::free.
//
//   io::Buffer<char> text;
//   if (!text.Append("Log Type\t")) return io::OutOfMemory();
//   std::string_view held = text.view();  // "Log Type\t"
//
// SmallBuffer<T, N> holds its first N elements inside itself and allocates
// only when it grows past them, so that a short table needs no heap.

#ifndef LOGTABLE_UTILS_IO_BUFFER_HPP_
#define LOGTABLE_UTILS_IO_BUFFER_HPP_

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <type_traits>

#include "../config.hpp"

namespace logtable::io {

namespace detail {

// What every Buffer<T>::Reserve() does with the bytes, whatever T is: one
// function out of line, not a copy for each T, so that the static program
// stays small (bench/startup.sh, its stripped sizes). The used bytes at
// data move to room of n bytes from malloc when data is the room the buffer
// began in (first), or grow in place of it with realloc; null, with data
// unchanged, when memory runs out.
[[gnu::noinline]] inline void* GrowBytes(void* data, const void* first,
                                         std::size_t used, std::size_t n) {
  if (data == nullptr || data != first) return std::realloc(data, n);
  void* p = std::malloc(n);
  if (p != nullptr && used > 0) std::memcpy(p, data, used);
  return p;
}

}  // namespace detail

template <class T>
class Buffer {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() { FreeData(); }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& back() { return data_[size_ - 1]; }

  // What it holds, as text.
  std::string_view view() const requires std::is_same_v<T, char> {
    return {data_, size_};
  }

  // Makes room for at least n elements in all. Out of line: a buffer grows
  // rarely, and a copy of this in each caller that grows one makes the
  // static program larger (bench/startup.sh, its stripped sizes).
  [[nodiscard, gnu::noinline]] bool Reserve(std::size_t n) {
    if (n <= capacity_) return true;
    if (n > kMaxElements) return false;
    void* p =
        detail::GrowBytes(data_, first_, size_ * sizeof(T), n * sizeof(T));
    if (p == nullptr) return false;
    data_ = static_cast<T*>(p);
    capacity_ = n;
    return true;
  }

  // Appending grows the room at least twofold, so that it is linear.
  [[nodiscard]] bool Append(const T* items, std::size_t n) {
    if (n > kMaxElements - size_) return false;
    if (size_ + n > capacity_ &&
        !Reserve(std::max(size_ + n, std::min(2 * capacity_, kMaxElements)))) {
      return false;
    }
    if (n > 0) std::memcpy(data_ + size_, items, n * sizeof(T));
    size_ += n;
    return true;
  }

  [[nodiscard]] bool Append(
      std::string_view text) requires std::is_same_v<T, char> {
    return Append(text.data(), text.size());
  }

  [[nodiscard]] bool PushBack(const T& item) { return Append(&item, 1); }

  // Makes it n copies of item.
  [[nodiscard]] bool Assign(std::size_t n, const T& item) {
    if (!Reserve(n)) return false;
    std::fill(data_, data_ + n, item);
    size_ = n;
    return true;
  }

  void Clear() { size_ = 0; }
  void PopBack() { --size_; }
  // Takes in the next n elements of the room, which the caller has filled.
  void Extend(std::size_t n) { size_ += n; }

  // Empties it and gives its memory back.
  void Release() {
    FreeData();
    data_ = first_;
    size_ = 0;
    capacity_ = first_capacity_;
  }

 protected:
  // A buffer that begins in room of the caller's, which it never frees.
  Buffer(T* first, std::size_t capacity)
      : data_(first),
        capacity_(capacity),
        first_(first),
        first_capacity_(capacity) {}

 private:
  void FreeData() {
    if (data_ != first_) std::free(data_);
  }

  static constexpr std::size_t kMaxElements =
      static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
      sizeof(T);

  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  T* const first_ = nullptr;  // the room it began in, not its own to free
  const std::size_t first_capacity_ = 0;
};

template <class T, std::size_t N>
class SmallBuffer final : public Buffer<T> {
 public:
  // The base is handed room that is not initialised yet, which is all it
  // needs of room for trivially copyable elements.
  SmallBuffer() : Buffer<T>(inside_, N) {}
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;
  ~SmallBuffer() = default;

 private:
  T inside_[N];
};

}  // namespace logtable::io

#endif  // LOGTABLE_UTILS_IO_BUFFER_HPP_
