// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// logtable-align: aligns the tab-separated columns of files, or of its
// standard input, on its standard output (logtable-align(1)).

#include "tools/align/align.hpp"

int main(int argc, char** argv) {
  logtable::align::Options options;
  if (const int status = logtable::align::Parse(argc, argv, options);
      status >= 0) {
    return status;  // --help, --version or a usage error
  }
  return logtable::align::Align(options);
}
