/* paired A B [RUNS]: starts programs A and B one after the other RUNS
   times (default 2000), each with standard output on /dev/null and the
   caller's environment, and prints the median wall time of each and the
   median of the ratios A/B taken pair by pair, so that whatever else the
   machine does weighs on both alike. */
#define _POSIX_C_SOURCE 200809L
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* The wall time of one run of program, in seconds. */
static double RunOnce(const char* program, posix_spawn_file_actions_t* fa) {
  char* argv[] = {(char*)program, NULL};
  const double start = Now();
  pid_t pid;
  if (posix_spawn(&pid, program, fa, NULL, argv, environ) != 0) {
    perror(program);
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
  if (argc < 3) {
    fprintf(stderr, "usage: paired A B [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? atoi(argv[3]) : 2000;
  double* a = malloc(runs * sizeof *a);
  double* b = malloc(runs * sizeof *b);
  double* ratio = malloc(runs * sizeof *ratio);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY,
                                   0);
  for (int i = 0; i < runs; ++i) {
    /* Alternate which goes first, so neither always runs on a warmer
       machine. */
    if (i % 2 == 0) {
      a[i] = RunOnce(argv[1], &fa);
      b[i] = RunOnce(argv[2], &fa);
    } else {
      b[i] = RunOnce(argv[2], &fa);
      a[i] = RunOnce(argv[1], &fa);
    }
    ratio[i] = a[i] / b[i];
  }
  printf(
      "  paired wall time over %d runs: %.1f us against %.1f us, "
      "median ratio %.3f\n",
      runs, Median(a, runs) * 1e6, Median(b, runs) * 1e6, Median(ratio, runs));
  return 0;
}
