// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// A header of the consumer's own, under the same name as one of logtable's.
// Were it ever read in place of logtable's, logtable's headers would lack
// logtable::io::Writer.

#ifndef CONSUMER_UTILS_IO_WRITER_HPP_
#define CONSUMER_UTILS_IO_WRITER_HPP_

namespace consumer::io {

struct Writer {
  int lines = 0;
};

}  // namespace consumer::io

#endif  // CONSUMER_UTILS_IO_WRITER_HPP_
