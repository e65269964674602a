/*
 * Checks what is on disk before and after an output is committed, discarded or merely destroyed,
 * on real files, links and a device. Most of the tests open an output with OutputFile::create,
 * print through its writer, then compare the content at the path and the other names in the
 * folder. Those names matter because a temporary file left behind would not show in the content.
 */
#include "io/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/file_identity.h"
#include "io/line_reader.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

// A file that cannot be opened gives the empty string, as an empty file does, so the callers
// compare with text that is not empty.
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names in the folder of `path` that are not `keep`: a temporary file left behind.
std::vector<std::string> othersBeside(const std::string& directory, const std::vector<std::string>& keep) {
  std::vector<std::string> others;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
  }
  return others;
}

TEST(OutputFile, StandardOutputIsNamedByDashAndItsDescriptorsAlone) {
  for (const char* path : {"-", "/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    EXPECT_TRUE(namesStandardOutput(path)) << path;
  }
  // Near misses: "/dev/fd/10" and "/dev/fd/1x" begin with an accepted name, and "./-" is a file
  // that is called "-".
  for (const char* path : {"", "--", "./-", "/dev/stderr", "/dev/fd/2", "/dev/fd/10", "/dev/fd/1x", "/dev/fd/",
                           "/dev/stdout/", "stdout"}) {
    EXPECT_FALSE(namesStandardOutput(path)) << path;
  }
}

TEST_F(TempTreeTest, ALinkOfLinksStaysAndTheFileAtItsEndIsReplaced) {
  // a/report.txt -> ../b/link.txt -> final.txt (relative to b/): each link relative to its folder.
  fs::create_directories("a");
  fs::create_directories("b");
  writeFile("b/final.txt", "older\n");
  fs::create_symlink("final.txt", "b/link.txt");
  fs::create_symlink("../b/link.txt", "a/report.txt");
  std::string reason;
  std::unique_ptr<OutputFile> output = OutputFile::create("a/report.txt", reason);
  ASSERT_TRUE(output) << reason;
  EXPECT_EQ(output->replaced(), regularFileAt("b/final.txt"));
  output->writer().print("new\n");
  ASSERT_TRUE(output->commit(reason)) << reason;
  EXPECT_TRUE(fs::is_symlink("a/report.txt"));
  EXPECT_TRUE(fs::is_symlink("b/link.txt"));
  EXPECT_EQ(contentOf("b/final.txt"), "new\n");
  // The temporary file lay beside final.txt, not beside the link that was named, so b is the
  // folder to look through.
  EXPECT_EQ(othersBeside("b", {"final.txt", "link.txt"}), std::vector<std::string>{});
}

TEST_F(TempTreeTest, AnOutputNotCommittedLeavesTheOlderFileAndNoTemporary) {
  writeFile("report.txt", "older\n");
  for (const bool discarded : {true, false}) {
    std::string reason;
    std::unique_ptr<OutputFile> output = OutputFile::create("report.txt", reason);
    ASSERT_TRUE(output) << reason;
    output->writer().print("new\n");
    // Puts the text into the temporary file, so that both ways out have to remove a file with
    // content.
    output->writer().flush();
    EXPECT_EQ(othersBeside(".", {"report.txt"}).size(), 1u) << "the temporary file beside it";
    if (discarded) output->discard();
    // After discard() the destructor still runs, and must find nothing left to remove.
    output.reset();
    EXPECT_EQ(contentOf("report.txt"), "older\n");
    EXPECT_EQ(othersBeside(".", {"report.txt"}), std::vector<std::string>{}) << (discarded ? "discarded" : "dropped");
  }
}

TEST_F(TempTreeTest, AFailedWriteIsAFailedCommitWithItsReason) {
  std::string reason;
  std::unique_ptr<OutputFile> output = OutputFile::create("/dev/full", reason);
  ASSERT_TRUE(output) << reason;
  EXPECT_EQ(output->replaced(), std::nullopt) << "a device is written in place";
  // The device refuses every write. So short a text may stay in the buffer, and then commit() is
  // the first to meet the error.
  output->writer().print("text\n");
  EXPECT_FALSE(output->commit(reason));
  EXPECT_EQ(reason, "No space left on device");
}

TEST_F(TempTreeTest, AFileReadIsKnownByEveryNameOfIt) {
  writeFile("home.log", "DATE\n");
  fs::create_hard_link("home.log", "hard.txt");
  fs::create_symlink("home.log", "soft.txt");
  fs::create_directories("x");
  writeFile("other.txt", "DATE\n");
  // The reader is gone at the end of this statement; the record of what was read has to outlast
  // it.
  ASSERT_TRUE(LineReader::open("home.log"));
  for (const char* name : {"home.log", "hard.txt", "soft.txt", "./x/../home.log"}) {
    const std::optional<FileIdentity> file = regularFileAt(name);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(pathFileWasReadBy(*file), "home.log") << name;
  }
  // (Another test of this process may have read a file whose inode other.txt has now.)
  EXPECT_NE(pathFileWasReadBy(*regularFileAt("other.txt")), "home.log");
}

TEST_F(TempTreeTest, AFileThatMayNotBeWrittenIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  writeFile("report.txt", "older\n");
  // Only the file is closed to writing. The folder still takes new files, so a rename could
  // succeed, and the refusal has to come from a look at the file itself.
  fs::permissions("report.txt", fs::perms::owner_read);
  std::string reason;
  EXPECT_FALSE(OutputFile::create("report.txt", reason));
  EXPECT_EQ(reason, "Permission denied");
  EXPECT_EQ(contentOf("report.txt"), "older\n");
}

}  // namespace
}  // namespace telmony
