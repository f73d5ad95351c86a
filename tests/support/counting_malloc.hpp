// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Included in one source file of a program, this replaces malloc, calloc,
// realloc and free, as glibc allows a program to, with versions that count
// the bytes in use and the most in use, and that fail an allocation when
// heap::refuse says so. The library allocates with nothing else, so the
// tests and benchmarks see all of its memory here.
//
// Where malloc cannot be replaced (another C library, or AddressSanitizer
// or ThreadSanitizer, which have their own), nothing is replaced and
// heap::kWatched is false; under valgrind, which replaces malloc itself,
// nothing is counted either.

#ifndef LOGTABLE_TESTS_SUPPORT_COUNTING_MALLOC_HPP_
#define LOGTABLE_TESTS_SUPPORT_COUNTING_MALLOC_HPP_

#include <cstddef>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
#define LOGTABLE_COUNTING_MALLOC 1
#include <malloc.h>
#endif

namespace logtable_test::heap {

#ifdef LOGTABLE_COUNTING_MALLOC
inline constexpr bool kWatched = true;
#else
inline constexpr bool kWatched = false;
#endif

inline std::size_t in_use = 0;  // bytes allocated and not yet freed
inline std::size_t peak = 0;    // the most in use since the last ResetPeak()

// Asked before each allocation; when it says true, the allocation fails.
inline bool (*refuse)() = nullptr;

inline void ResetPeak() { peak = in_use; }

}  // namespace logtable_test::heap

#ifdef LOGTABLE_COUNTING_MALLOC
extern "C" {
void* __libc_malloc(std::size_t n);
void* __libc_realloc(void* p, std::size_t n);
void* __libc_calloc(std::size_t count, std::size_t n);
void __libc_free(void* p);

namespace logtable_test::heap {

inline bool Refused() { return refuse != nullptr && refuse(); }

inline void* Counted(void* p) {
  if (p != nullptr) {
    in_use += malloc_usable_size(p);
    if (in_use > peak) peak = in_use;
  }
  return p;
}

}  // namespace logtable_test::heap

void* malloc(std::size_t n) {
  using namespace logtable_test::heap;
  return Refused() ? nullptr : Counted(__libc_malloc(n));
}

void* calloc(std::size_t count, std::size_t n) {
  using namespace logtable_test::heap;
  return Refused() ? nullptr : Counted(__libc_calloc(count, n));
}

void* realloc(void* p, std::size_t n) {
  using namespace logtable_test::heap;
  if (Refused()) return nullptr;
  const std::size_t had = p != nullptr ? malloc_usable_size(p) : 0;
  void* q = __libc_realloc(p, n);
  if (q == nullptr) return nullptr;  // p is still allocated
  in_use -= had;
  return Counted(q);
}

void free(void* p) {
  if (p != nullptr) logtable_test::heap::in_use -= malloc_usable_size(p);
  __libc_free(p);
}
}  // extern "C"
#endif

#endif  // LOGTABLE_TESTS_SUPPORT_COUNTING_MALLOC_HPP_
