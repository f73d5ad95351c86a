// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// A header of the consumer's own, under the same name as one of logtable's.

#ifndef CONSUMER_UTILS_TEXT_FORMAT_HPP_
#define CONSUMER_UTILS_TEXT_FORMAT_HPP_

namespace consumer::text {

inline int Format() { return 2; }

}  // namespace consumer::text

#endif  // CONSUMER_UTILS_TEXT_FORMAT_HPP_
