// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The statically linked programs' terminate handler: std::abort().
//
// libstdc++'s default handler, __gnu_cxx::__verbose_terminate_handler,
// prints the exception's demangled type to standard error before it
// aborts, which this program never writes to; linked statically, it also
// brings the whole demangler (some 47 KB) into the program and its
// relocations into every start. Defining the handler's variable here keeps
// libstdc++'s own definition, and with it the demangler, out of the link.
// Nothing in the program throws, so the handler is for what cannot happen;
// std::terminate() still ends the process at once.

#include <cstdlib>
#include <exception>

namespace __cxxabiv1 {  // NOLINT(bugprone-reserved-identifier): the ABI's name

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-err58-cpp)
std::terminate_handler __terminate_handler = std::abort;

}  // namespace __cxxabiv1
