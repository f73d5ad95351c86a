// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

// A quick two-pass aligner, the baseline the aligner is measured against:
// the plain approach in a few dozen lines of C, written from the layout
// rules alone. The whole text is at hand; memchr finds line feeds and tabs;
// one pass measures the width of every block (a block of column k opens on
// each line the line above does not reach in k) and one writes, into a
// 64 KiB buffer with memcpy: one put for each cell's text, each padding
// run (from a run of spaces as long as the widest block) and each bar, and
// one for a line's trailing cell with its line feed. Characters are the
// bytes that are not continuation bytes, right for well-formed UTF-8,
// which is all the benchmark shapes hold. bench_aligner --check compares
// its output with ColumnAligner's.

#ifndef LOGTABLE_BENCH_QUICK_ALIGNER_HPP_
#define LOGTABLE_BENCH_QUICK_ALIGNER_HPP_

#include <stdlib.h>
#include <string.h>

struct QuickOut {
  char buf[1 << 16];
  size_t n;
  void (*sink)(const char* p, size_t n, void* to);
  void* to;
};

static inline void QuickPut(QuickOut* o, const char* p, size_t n) {
  if (n > sizeof o->buf - o->n) {
    o->sink(o->buf, o->n, o->to);
    o->n = 0;
    if (n >= sizeof o->buf) return o->sink(p, n, o->to);
  }
  memcpy(o->buf + o->n, p, n);
  o->n += n;
}

static inline size_t QuickChars(const char* p, size_t n) {
  size_t c = 0;
  for (size_t i = 0; i < n; ++i) c += (p[i] & 0xC0) != 0x80;
  return c;
}

// Aligns text into o with padding, spaces and, if bars, a "|" between
// cells; the caller passes o's buffer on at the end.
static inline void QuickAlign(const char* text, size_t size, size_t padding,
                              int bars, QuickOut* o) {
  size_t *cur = NULL, *width = NULL, ncur = 0, nwidth = 0, blocks = 0;
  char* spaces = NULL;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {  // as many spaces as the widest block can need
      size_t widest = padding;
      for (size_t b = 0; b < blocks; ++b) {
        if (width[b] > widest) widest = width[b];
      }
      spaces = (char*)malloc(widest + 1);
      memset(spaces, ' ', widest + 1);
    }
    const char* p = text;
    const char* stop = text + size;
    size_t prev = 0, next_block = 0;
    while (p < stop) {
      const char* lf = (const char*)memchr(p, '\n', (size_t)(stop - p));
      const char* end = lf ? lf : stop;
      size_t k = 0;
      for (const char* tab;
           (tab = (const char*)memchr(p, '\t', (size_t)(end - p)));
           p = tab + 1, ++k) {
        if (k >= ncur)
          cur = (size_t*)realloc(cur, (ncur = 2 * k + 8) * sizeof *cur);
        if (k >= prev) {
          cur[k] = pass == 0 ? blocks++ : next_block++;
          if (blocks > nwidth) {
            width =
                (size_t*)realloc(width, (nwidth = 2 * blocks) * sizeof *width);
          }
          if (pass == 0) width[cur[k]] = 0;
        }
        const size_t w = QuickChars(p, (size_t)(tab - p)) + padding;
        if (pass == 0) {
          if (w > width[cur[k]]) width[cur[k]] = w;
          continue;
        }
        if (k > 0 && bars) QuickPut(o, "|", 1);
        QuickPut(o, p, (size_t)(tab - p));
        const size_t pad = width[cur[k]] - w + padding;
        if (pad > 0) QuickPut(o, spaces, pad);
      }
      if (pass == 1) {
        if (k > 0 && bars) QuickPut(o, "|", 1);
        QuickPut(o, p, (size_t)(end - p) + (lf ? 1 : 0));
      }
      prev = k;
      p = lf ? lf + 1 : stop;
    }
  }
  free(cur);
  free(width);
  free(spaces);
}

#endif  // LOGTABLE_BENCH_QUICK_ALIGNER_HPP_
