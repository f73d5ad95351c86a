/* The floor for start-up: a static C program that writes the same 44 bytes
   with one write(2) and exits. */
#include <unistd.h>

static const char kTable[] = "Log Type   |Message\nINFO       |Hello World\n";

int main(void) { return write(STDOUT_FILENO, kTable, sizeof kTable - 1) < 0; }
