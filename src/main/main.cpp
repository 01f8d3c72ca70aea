#include <cstdio>

// The shell is not built yet: the executable says so instead of pretending to work.
int main() {
  std::fputs("tvx-invoice-downloader " TAVRELL_VERSION " is not usable yet.\n", stderr);
  return 1;
}
