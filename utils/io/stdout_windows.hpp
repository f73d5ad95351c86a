// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// The halves of standard output on Windows, a file or pipe and a console,
// apart from the rest of stdout_windows.cpp so that tests can stand in for
// the write calls the system makes.
//
// WriteToFile() hands bytes to write, WriteFile's stand-in, until it has
// taken them all; it may take part of them a call, as a pipe in no-wait
// mode does. A call that fails ends the write with its error; one that
// takes nothing ends it as a short write, but on a full no-wait pipe,
// which is waited on.
//
//   WriteResult r = windows::WriteToFile(h, "Log Type", WriteFile);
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

#ifndef LOGTABLE_UTILS_IO_STDOUT_WINDOWS_HPP_
#define LOGTABLE_UTILS_IO_STDOUT_WINDOWS_HPP_

#include <windows.h>

#include <cstddef>
#include <string_view>

#include "writer.hpp"

namespace logtable::io::windows {

using FileWrite = BOOL(WINAPI*)(HANDLE file, LPCVOID bytes, DWORD count,
                                LPDWORD taken, LPOVERLAPPED overlapped);

WriteResult WriteToFile(HANDLE h, std::string_view bytes, FileWrite write);

// Consoles of older Windows refuse large buffers.
inline constexpr std::size_t kConsoleChunk = 4096;

using ConsoleWrite = BOOL(WINAPI*)(HANDLE console, const VOID* units,
                                   DWORD count, LPDWORD taken, LPVOID reserved);

WriteResult WriteToConsole(HANDLE h, std::string_view bytes,
                           ConsoleWrite write);

}  // namespace logtable::io::windows

#endif  // LOGTABLE_UTILS_IO_STDOUT_WINDOWS_HPP_
