// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The scanner's kernel, chosen once: scan::Window reads a window of 64
// bytes into the masks of window_classes.hpp, and its Count() and
// HasPopcount() count their bits. SSE2 where level 2 of
// LOGTABLE_FAST_PATHS (utils/config.hpp) is on and the processor has it
// (window_sse2.hpp); else the portable kernel, its plain twin
// (window_portable.hpp). Internal to the aligner.

#ifndef LOGTABLE_UTILS_TEXT_WINDOW_HPP_
#define LOGTABLE_UTILS_TEXT_WINDOW_HPP_

#include "../config.hpp"
#include "window_portable.hpp"

#if LOGTABLE_FAST_PATHS >= 2 && defined(__SSE2__)
#include "window_sse2.hpp"
namespace logtable::text::scan {
namespace kernel = sse2;
}  // namespace logtable::text::scan
#else
namespace logtable::text::scan {
namespace kernel = portable;
}  // namespace logtable::text::scan
#endif

namespace logtable::text::scan {
using Window = kernel::Window;
}  // namespace logtable::text::scan

#endif  // LOGTABLE_UTILS_TEXT_WINDOW_HPP_
