// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

#include "utils/system/log_model.hpp"

int main() {
  const logtable::system::LogModel lm =
      logtable::system::NewLogModel("Hello World");
  // Nothing is shown for a failed write, and the exit status stays 0.
  (void)lm.Print();
}
