// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// What every public header of the library includes first: the check that
// the compiler reads C++20, and LOGTABLE_API, which marks what a shared
// liblogtable exports.
//
// The library's code is compiled with its symbols hidden. LOGTABLE_API on
// a class or a function makes it visible while a shared library is built
// (CMake then defines LOGTABLE_BUILDING_SHARED), and is empty otherwise:
// the static library's symbols stay hidden, so a consumer's shared library
// that links it exports none of them. (What the consumer's own code emits
// of the headers' inline functions follows the consumer's visibility.)
//
//   class LOGTABLE_API Writer { ... };
//   LOGTABLE_API LogModel NewLogModel(std::string msg);
//
// LOGTABLE_LOCAL keeps a member of such a class out of a shared library's
// exports: the private helpers that no caller can name, so that changing
// them changes no symbol a program was linked against. (A DLL exports a
// class whole; there it is empty.)
//
//   LOGTABLE_LOCAL void Clear();
//
// LOGTABLE_FAST_PATHS is the one switch for the library's fast paths, each
// of which sits beside a plain twin that gives the same results. It takes
// levels, each adding one fast path to those below it, so that each one's
// gain is the count at its level over the count at the level below
// (bench/run.sh prints them):
//
//   0  the plain twins alone: memcpy and byte loops
//   1  Writer's inline copy of short pieces (writer.hpp)
//   2  the SSE2 kernel of the aligner's scanner: the masks of 64 bytes by
//      four comparisons a class, where the portable kernel, its twin,
//      reads them a byte at a time (window.hpp); the processor's
//      population count where it has one
//   3  the aligner's room for small writes, which makes them the Writer
//      base's inline copy (column_aligner.cpp)
//   4  the write-out's store of a short cell, its bar and its padding
//      straight into the room of the writer below (aligner_paths.hpp)
//   5  large pages, where the system has them, under the room a large held
//      text is copied to (io/pages.hpp)
//   6  an unfinished line found to have no tab, when it is all that is
//      held, written out as it is when it ends (column_aligner.cpp)
//
// Unset, it is 6. CMake's LOGTABLE_FAST_PATHS (ON, OFF or a level) sets it
// for the library and for everything that links it, since writer.hpp's
// inline Write() depends on it.
//
// Headers of the library include each other by paths relative to
// themselves ("../io/writer.hpp"), so that no file of a consumer's on the
// include path can stand in for one of them.

#ifndef LOGTABLE_UTILS_CONFIG_HPP_
#define LOGTABLE_UTILS_CONFIG_HPP_

#if defined(_MSVC_LANG) ? _MSVC_LANG < 202002L : __cplusplus < 202002L
#error "logtable needs C++20 (-std=c++20 or later): its headers use std::span"
#endif

#if !defined(LOGTABLE_BUILDING_SHARED)
#define LOGTABLE_API
#elif defined(_WIN32)
#define LOGTABLE_API __declspec(dllexport)
#else
#define LOGTABLE_API __attribute__((visibility("default")))
#endif

#if defined(LOGTABLE_BUILDING_SHARED) && !defined(_WIN32)
#define LOGTABLE_LOCAL __attribute__((visibility("hidden")))
#else
#define LOGTABLE_LOCAL
#endif

#ifndef LOGTABLE_FAST_PATHS
#define LOGTABLE_FAST_PATHS 6
#endif

#endif  // LOGTABLE_UTILS_CONFIG_HPP_
