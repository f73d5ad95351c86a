// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The parent project's own utils: the same target and namespace names that
// a library without a project prefix might use.
namespace utils::system {

const char* Message() { return "from a shared library"; }

}  // namespace utils::system
