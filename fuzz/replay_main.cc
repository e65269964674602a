// A fuzz target's entry point run once on each file named on the command line, without libFuzzer:
// the test build replays every seed this way, so a target that no longer builds, or a seed that
// breaks a law, fails the tests and not only the fuzz build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Without a sanitizer's runtime the laws report on the error stream as it is; with one, the
// runtime's own definition is taken.
extern "C" __attribute__((weak)) void __sanitizer_set_report_fd(void*) {}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%d inputs replayed\n", argc - 1);
  return 0;
}
