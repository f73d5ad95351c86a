// InlineArena is a few hundred bytes of memory that an object carries inside
// itself, and ArenaAllocator hands it out to standard containers before it
// falls back to the heap. A container that stays small then costs no heap
// allocation at all; one that grows moves to the heap as usual.
//
// The arena only hands out memory: what a container gives back to it is not
// reused, so it suits objects that make a few small buffers and keep them.
// The arena must outlive every container that uses it, and cannot be copied
// or moved.

#ifndef LOGTABLE_UTILS_TEXT_INLINE_ARENA_HPP_
#define LOGTABLE_UTILS_TEXT_INLINE_ARENA_HPP_

#include <cstddef>
#include <cstdint>

namespace utils::text {

template <std::size_t kBytes>
class InlineArena {
 public:
  InlineArena() = default;
  InlineArena(const InlineArena&) = delete;
  InlineArena& operator=(const InlineArena&) = delete;

  // Room for bytes from the arena, or nullptr when it has too little left.
  void* Take(std::size_t bytes) {
    const std::size_t rounded = (bytes + kAlign - 1) / kAlign * kAlign;
    if (rounded > kBytes - used_) return nullptr;
    void* p = memory_ + used_;
    used_ += rounded;
    return p;
  }

  bool Owns(const void* p) const {
    // Compared as addresses: pointers into different objects are not
    // ordered.
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto begin = reinterpret_cast<std::uintptr_t>(memory_);
    return at >= begin && at < begin + kBytes;
  }

 private:
  static constexpr std::size_t kAlign = alignof(std::max_align_t);

  alignas(kAlign) unsigned char memory_[kBytes];
  std::size_t used_ = 0;
};

// The heap side of ArenaAllocator, out of line.
void* HeapAllocate(std::size_t bytes);
void HeapFree(void* p);

template <typename T, std::size_t kBytes>
class ArenaAllocator {
 public:
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = ArenaAllocator<U, kBytes>;
  };

  explicit ArenaAllocator(InlineArena<kBytes>& arena) : arena_(&arena) {}
  template <typename U>
  ArenaAllocator(const ArenaAllocator<U, kBytes>& other)
      : arena_(other.arena()) {}

  T* allocate(std::size_t n) {
    if (void* p = arena_->Take(n * sizeof(T))) return static_cast<T*>(p);
    return static_cast<T*>(HeapAllocate(n * sizeof(T)));
  }

  void deallocate(T* p, std::size_t) {
    if (!arena_->Owns(p)) HeapFree(p);
  }

  InlineArena<kBytes>* arena() const { return arena_; }

  template <typename U>
  bool operator==(const ArenaAllocator<U, kBytes>& other) const {
    return arena_ == other.arena();
  }

 private:
  InlineArena<kBytes>* arena_;
};

}  // namespace utils::text

#endif  // LOGTABLE_UTILS_TEXT_INLINE_ARENA_HPP_
