// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// Named as an installed logtable's are, beside the utils of the project's
// own.
#include <logtable/utils/system/log_model.hpp>

namespace utils::system {
const char* Message();
}

// The shared library's one function: prints the table with the parent's
// own message.
__attribute__((visibility("default"))) int Greet() {
  return logtable::system::NewLogModel(utils::system::Message()).Print() ? 1
                                                                         : 0;
}
