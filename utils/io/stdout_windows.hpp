// The console half of standard output on Windows, apart from
// stdout_windows.cpp so that tests can stand in for the console's write
// call.
//
// WriteToConsole() converts bytes from UTF-8 to UTF-16 a chunk of at most
// kConsoleChunk bytes at a time, and hands each to write, the console's
// write call (WriteConsoleW), until the console has taken all of its units.
// A chunk never ends inside a sequence, so the console shows what
// converting the whole text at once shows (what is not UTF-8 becomes
// U+FFFD). What the console took is counted in bytes of whole chunks; a
// call that takes nothing ends the write as a short one, a call that fails
// ends it with the call's error.
//
//   WriteResult r = windows::WriteToConsole(h, "h\xC3\xA9llo\n",
//   WriteConsoleW);

#ifndef LOGTABLE_UTILS_IO_CONSOLE_WINDOWS_HPP_
#define LOGTABLE_UTILS_IO_CONSOLE_WINDOWS_HPP_

#include <windows.h>

#include <cstddef>
#include <string_view>

#include "writer.hpp"

namespace logtable::io::windows {

// Consoles of older Windows refuse large buffers.
inline constexpr std::size_t kConsoleChunk = 4096;

using ConsoleWrite = BOOL(WINAPI*)(HANDLE console, const VOID* units,
                                   DWORD count, LPDWORD taken, LPVOID reserved);

WriteResult WriteToConsole(HANDLE h, std::string_view bytes,
                           ConsoleWrite write);

}  // namespace logtable::io::windows

#endif  // LOGTABLE_UTILS_IO_CONSOLE_WINDOWS_HPP_
