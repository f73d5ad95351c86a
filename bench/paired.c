// SPDX-FileCopyrightText: 2026 The logtable developers
// SPDX-License-Identifier: MIT

/* paired [-p] [-n RUNS] A [ARG...] -- B [ARG...]: runs the commands A and B
   one after the other RUNS times (default 2000), with standard output on
   /dev/null or, with -p, on a pipe that a child of this program reads and
   drops, and the caller's environment. Prints the median wall time of each
   and the median of the ratios A/B taken pair by pair, so that whatever
   else the machine does weighs on both alike. Run it with A and B copies
   of one program too (an A/A line): its ratio shows how far from 1.000
   two runs of the same bytes come out. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* The wall time of one run of argv, in seconds. */
static double RunOnce(char** argv, posix_spawn_file_actions_t* fa) {
  const double start = Now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], fa, NULL, argv, environ) != 0) {
    perror(argv[0]);
    exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  return Now() - start;
}

static int Less(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double Median(double* v, int n) {
  qsort(v, n, sizeof *v, Less);
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char** argv) {
  int runs = 2000;
  int pipe_out = 0;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && strcmp(argv[i], "--") != 0; ++i) {
    if (strcmp(argv[i], "-p") == 0) {
      pipe_out = 1;
    } else if (strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
      runs = atoi(argv[++i]);
    } else {
      break;
    }
  }
  char** a_argv = argv + i;
  char** b_argv = NULL;
  for (; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      b_argv = argv + i + 1;
      break;
    }
  }
  if (a_argv[0] == NULL || b_argv == NULL || b_argv[0] == NULL || runs < 1) {
    fprintf(stderr, "usage: paired [-p] [-n RUNS] A [ARG...] -- B [ARG...]\n");
    return 2;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  pid_t reader = 0;
  int pipe_write = -1;
  if (pipe_out) {
    int p[2];
    if (pipe(p) != 0) {
      perror("pipe");
      return 1;
    }
    reader = fork();
    if (reader == 0) {
      static char drop[1 << 16];
      close(p[1]);
      while (read(p[0], drop, sizeof drop) > 0) {
      }
      _exit(0);
    }
    close(p[0]);
    pipe_write = p[1];
    posix_spawn_file_actions_adddup2(&fa, p[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&fa, p[1]);
  } else {
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                     0);
  }
  double* a = malloc(runs * sizeof *a);
  double* b = malloc(runs * sizeof *b);
  double* ratio = malloc(runs * sizeof *ratio);
  for (int k = 0; k < runs; ++k) {
    /* Alternate which goes first, so neither always runs on a warmer
       machine. */
    if (k % 2 == 0) {
      a[k] = RunOnce(a_argv, &fa);
      b[k] = RunOnce(b_argv, &fa);
    } else {
      b[k] = RunOnce(b_argv, &fa);
      a[k] = RunOnce(a_argv, &fa);
    }
    ratio[k] = a[k] / b[k];
  }
  if (pipe_out) {
    /* The reader ends at the end of the pipe. */
    close(pipe_write);
    waitpid(reader, NULL, 0);
  }
  printf("%.1f us against %.1f us over %d pairs, median ratio %.3f\n",
         Median(a, runs) * 1e6, Median(b, runs) * 1e6, runs,
         Median(ratio, runs));
  return 0;
}
