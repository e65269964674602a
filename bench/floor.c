/* The floor of the minute-by-minute charging: one dependent double addition per charged minute,
 * the least work that adding a minute's fraction of a unit in order can take. The count and the
 * addend come from the command line and the sum is printed, so the compiler can neither fold the
 * loop nor drop it. Built with -O2 and without -ffast-math, which keeps the additions in order.
 *
 *   floor COUNT ADDEND */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: floor COUNT ADDEND\n", stderr);
    return 2;
  }
  long long count = strtoll(argv[1], NULL, 10);
  double addend = strtod(argv[2], NULL);
  double sum = 0.0;
  for (long long i = 0; i < count; ++i) sum += addend;
  printf("%.17g\n", sum);
  return 0;
}
