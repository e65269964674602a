// The line reader over a host log in the page cache: bytes per second, to hold against the
// speed of the disk and of a plain line count.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "inputs.h"
#include "io/line_reader.h"

namespace {

// A directory of its own, in lower case (the reader lowers the names it opens), holding one log
// of 100,000 generated lines; removed again when the benchmark ends.
struct LogDirectory {
  std::string path;
  std::string previousDirectory;
  long long bytes = 0;

  LogDirectory() {
    path = "/tmp/telmony-bench-" + std::to_string(::getpid());
    const std::string logPath = path + "/benchlog.log";
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) != nullptr) previousDirectory = cwd;
    std::FILE* log = nullptr;
    if (::mkdir(path.c_str(), 0700) == 0) log = std::fopen(logPath.c_str(), "wb");
    if (log == nullptr) return;
    telmony::bench::Random random(1);
    for (int i = 0; i < 100000; ++i) {
      const std::string line = telmony::bench::connectionLine(random);
      std::fputs(line.c_str(), log);
      bytes += static_cast<long long>(line.size());
    }
    std::fclose(log);
    if (::chdir(path.c_str()) != 0) bytes = 0;
  }

  ~LogDirectory() {
    if (!previousDirectory.empty() && ::chdir(previousDirectory.c_str()) != 0) std::perror("chdir");
    std::remove((path + "/benchlog.log").c_str());
    ::rmdir(path.c_str());
  }
};

void BM_ReadLine(benchmark::State& state) {
  const LogDirectory directory;
  if (directory.bytes == 0) {
    state.SkipWithError("cannot write the log");
    return;
  }
  std::string line;
  line.reserve(telmony::kLineBufferSize);
  long long lines = 0;
  for (auto _ : state) {
    auto file = telmony::LineReader::open("benchlog.log");
    if (!file) {
      state.SkipWithError("cannot open the log");
      return;
    }
    while (file->next(line)) ++lines;
    file->close();
  }
  benchmark::DoNotOptimize(lines);
  state.SetBytesProcessed(state.iterations() * directory.bytes);
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMillisecond);

}  // namespace
