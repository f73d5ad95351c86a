// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The pages under large buffers on Windows: left as they are. Its large
// pages are for a process that holds the privilege to lock memory, which a
// console program does not ask for.

#include <cstddef>

#include "utils/io/pages.hpp"

namespace logtable::io {

void AdviseLargePages(void* /*p*/, std::size_t /*n*/) {}

}  // namespace logtable::io
