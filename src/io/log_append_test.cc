#include "io/log_append.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace telmony {
namespace {

namespace fs = std::filesystem;

class LogAppendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern must be a mutable string; afterwards it
    // holds the real directory name.
    std::string pattern = (fs::temp_directory_path() / "telmony_log_append_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    path_ = (directory_ / "home.log").string();
  }
  void TearDown() override { fs::remove_all(directory_); }

  void write(const std::string& bytes) const {
    // Opening the stream truncates the file, so a case in a loop starts from its own bytes and not
    // from the previous result.
    std::ofstream out(path_, std::ios::binary);
    out << bytes;
  }
  std::string read() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool append(std::string_view line, std::string& reason, std::chrono::milliseconds wait = std::chrono::seconds(1)) {
    return appendLogLine(path_, line, wait, reason);
  }

  fs::path directory_;
  std::string path_;
};

TEST_F(LogAppendTest, EachLineOnALineOfItsOwn) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"", "new\n"},                     // an empty file needs no line feed first
      {"old\n", "old\nnew\n"},           // the usual log
      {"old\ncut", "old\ncut\nnew\n"},   // a last line without its line feed is ended first
      {"old\r\n", "old\r\nnew\n"},       // a CR LF line end is a line end
  };
  for (const Case& c : cases) {
    write(c.before);
    std::string reason;
    EXPECT_TRUE(append("new", reason)) << reason;
    EXPECT_EQ(read(), c.after) << c.before;
  }
}

TEST_F(LogAppendTest, AMissingLogIsMadeWithMode0644LessTheUmask) {
  const mode_t saved = ::umask(027);
  std::string reason;
  // Kept and asserted only after the umask is restored: a failing ASSERT returns at once and would
  // leave 027 set for later tests.
  const bool appended = append("new", reason);
  ::umask(saved);
  ASSERT_TRUE(appended) << reason;
  struct stat status {};
  ASSERT_EQ(::stat(path_.c_str(), &status), 0);
  // 0644 & ~027 is 0640: the read bit for others goes.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(read(), "new\n");
}

TEST_F(LogAppendTest, ASymbolicLinkInTheLogsPlaceIsNotFollowed) {
  const std::string target = path_ + ".target";
  { std::ofstream(target) << "kept\n"; }
  fs::create_symlink(target, path_);
  std::string reason;
  EXPECT_FALSE(append("new", reason));
  EXPECT_EQ(reason, "a symbolic link, which is not followed");
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept\n");
}

TEST_F(LogAppendTest, WhatIsNoRegularFileIsRefusedUntouched) {
  fs::create_directory(path_);
  std::string reason;
  // A directory fails at the open for writing, with the system's text; the FIFO below opens and is
  // refused by its file type.
  EXPECT_FALSE(append("new", reason));
  EXPECT_FALSE(reason.empty());
  fs::remove(path_);
  ASSERT_EQ(::mkfifo(path_.c_str(), 0644), 0);
  reason.clear();
  EXPECT_FALSE(append("new", reason));  // and does not wait for a reader
  EXPECT_EQ(reason, "not a regular file");
}

TEST_F(LogAppendTest, AMissingDirectoryIsNamedWithTheSystemsReason) {
  path_ = (directory_ / "missing" / "home.log").string();
  std::string reason;
  EXPECT_FALSE(append("new", reason));
  EXPECT_EQ(reason, "No such file or directory");
}

// The lock is exclusive: a lock that a writer (exclusive) or a reader (shared, a report that reads
// the log) holds longer than the wait keeps the line out, and the log as it was, until it is let go.
TEST_F(LogAppendTest, ALockHeldLongerThanTheWaitLeavesTheLogAsItWas) {
  for (const int held : {LOCK_EX, LOCK_SH}) {
    write("old\n");
    const int holder = ::open(path_.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, held), 0);
    std::string reason;
    EXPECT_FALSE(append("new", reason, std::chrono::milliseconds(50))) << held;
    EXPECT_NE(reason.find("holds its lock"), std::string::npos) << reason;
    EXPECT_EQ(read(), "old\n");
    ::close(holder);
    EXPECT_TRUE(append("new", reason));
    EXPECT_EQ(read(), "old\nnew\n");
  }
}

}  // namespace
}  // namespace telmony
