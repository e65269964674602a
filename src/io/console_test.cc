#include "io/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace telmony {
namespace {

// Standard output sent to a full device while it lives, then restored with the console's memory
// of failures cleared.
class FullOutput {
 public:
  FullOutput() {
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, STDOUT_FILENO);
    ::close(full);
    setUpConsole();
  }
  ~FullOutput() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    std::clearerr(stdout);
    setUpConsole();
  }
  FullOutput(const FullOutput&) = delete;
  FullOutput& operator=(const FullOutput&) = delete;

 private:
  int saved_ = -1;
};

TEST(Console, RemembersTheFirstFailedWriteOfEachWay) {
  struct WriteCase {
    const char* label;
    void (*write)();
  };
  const WriteCase cases[] = {
      {"printf, then the flush", [] { printOut("%s\n", "text"); flushOut(); }},
      {"short text, then the flush", [] { standardOutput().write("text\n"); flushOut(); }},
      {"long text, written directly", [] { standardOutput().write(std::string(std::size_t{1} << 15, 'x')); }},
      {"rule, then the flush", [] { standardOutput().rule(64, '*'); flushOut(); }},
      {"a message flushes the output first", [] { printOut("text"); printError("%s", ""); }},
  };
  for (const WriteCase& c : cases) {
    FullOutput full;
    EXPECT_EQ(writeError(), 0) << c.label;
    c.write();
    EXPECT_EQ(writeError(), ENOSPC) << c.label;
    // Later failures, of output or of the spool, leave the first one as it was.
    noteWriteError(EPIPE);
    standardOutput().write(std::string(std::size_t{1} << 15, 'x'));
    EXPECT_EQ(writeError(), ENOSPC) << c.label;
  }
  EXPECT_EQ(writeError(), 0) << "setting up the console forgets the failure";
}

}  // namespace
}  // namespace telmony
