// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The system's pages under the library's large buffers. Internal to the
// library, and not installed.
//
// AdviseLargePages(p, n) tells the system that the n bytes at p, which
// nothing has written to yet, are about to be filled: where it has large
// pages for a program that asks (Linux's transparent huge pages), each 2 MiB
// of them that begins at a multiple of 2 MiB is then backed by one, and
// filling them takes a fault for each 2 MiB where it took one for each
// 4 KiB. Elsewhere it does nothing (pages_windows.cpp). CMake chooses the
// file once; a buffer of fewer than kLargeBuffer bytes is not worth a call.
//
//   if (text.Reserve(n) && n >= io::kLargeBuffer) {
//     io::AdviseLargePages(text.data() + text.size(), n - text.size());
//   }

#ifndef LOGTABLE_UTILS_IO_PAGES_HPP_
#define LOGTABLE_UTILS_IO_PAGES_HPP_

#include <cstddef>

namespace logtable::io {

inline constexpr std::size_t kLargeBuffer = 4 << 20;

void AdviseLargePages(void* p, std::size_t n);

}  // namespace logtable::io

#endif  // LOGTABLE_UTILS_IO_PAGES_HPP_
