// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The pages under large buffers on POSIX: madvise(2)'s MADV_HUGEPAGE where
// the system has it (Linux), nothing where it has not.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#include "utils/io/pages.hpp"

namespace logtable::io {

void AdviseLargePages(void* p, std::size_t n) {
#if defined(MADV_HUGEPAGE)
  // A large page is 2 MiB where the page is 4 KiB; the advice is for the
  // whole ones inside the bytes, so that none past them is touched.
  constexpr std::uintptr_t kLarge = std::uintptr_t{2} << 20;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t begin = (at + kLarge - 1) & ~(kLarge - 1);
  const std::uintptr_t end = (at + n) & ~(kLarge - 1);
  // A system that refuses the advice keeps its small pages, which serve.
  if (end > begin) {
    (void)madvise(static_cast<char*>(p) + (begin - at), end - begin,
                  MADV_HUGEPAGE);
  }
#else
  (void)p;
  (void)n;
#endif
}

}  // namespace logtable::io
