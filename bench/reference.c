// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

/* The floor for start-up: a C program that writes the table as the same ten
   pieces as logtable, each with one write(2), and exits. */
#include <string.h>
#include <unistd.h>

static const char* const kPieces[] = {
    "Log Type", "   ",     "|", "Message",     "\n",
    "INFO",     "       ", "|", "Hello World", "\n"};

int main(void) {
  for (size_t i = 0; i < sizeof kPieces / sizeof kPieces[0]; ++i) {
    if (write(STDOUT_FILENO, kPieces[i], strlen(kPieces[i])) < 0) return 1;
  }
  return 0;
}
