#include "io/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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
  // via/report.txt -> ../b/link.txt -> final.txt (relative to b/), with via -> a: each link relative
  // to its folder, a folder's link on the way too.
  fs::create_directories("a");
  fs::create_directories("b");
  writeFile("b/final.txt", "older\n");
  fs::create_symlink("final.txt", "b/link.txt");
  fs::create_symlink("../b/link.txt", "a/report.txt");
  fs::create_symlink("a", "via");
  std::string reason;
  std::unique_ptr<OutputFile> output = OutputFile::create("./via//report.txt", reason);
  ASSERT_TRUE(output) << reason;
  EXPECT_EQ(output->replaced(), regularFileAt("b/final.txt"));
  output->writer().print("new\n");
  ASSERT_TRUE(output->commit(reason)) << reason;
  EXPECT_TRUE(fs::is_symlink("a/report.txt"));
  EXPECT_TRUE(fs::is_symlink("b/link.txt"));
  EXPECT_EQ(contentOf("b/final.txt"), "new\n");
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

// A symbolic link is followed only where it is the caller's (or root's), or its owner owns what it
// points to (or the folder where a new file would be made). A link that another user planted is
// refused, the link named, and its target stays as it was.
TEST_F(TempTreeTest, ALinkOfAnotherUserIsFollowedOnlyToWhatItsOwnerOwns) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root makes links of another user";
  constexpr uid_t kOther = 65534;  // nobody
  const uid_t self = ::geteuid();
  fs::create_directories("theirs");
  ASSERT_EQ(::chown("theirs", kOther, kOther), 0);
  writeFile("mine.txt", "older\n");
  writeFile("theirs/own.txt", "older\n");
  ASSERT_EQ(::chown("theirs/own.txt", kOther, kOther), 0);
  struct LinkCase {
    const char* link;
    const char* target;
    uid_t owner;
    bool followed;
  };
  const std::vector<LinkCase> cases = {
      {"own-link.txt", "mine.txt", self, true},
      {"planted.txt", "mine.txt", kOther, false},
      {"planted-new.txt", "new.txt", kOther, false},
      {"theirs-to-theirs.txt", "theirs/own.txt", kOther, true},
      {"theirs-to-new.txt", "theirs/new.txt", kOther, true},
      {"theirs/to-mine.txt", "../mine.txt", kOther, false},
  };
  for (const LinkCase& c : cases) {
    fs::create_symlink(c.target, c.link);
    ASSERT_EQ(::lchown(c.link, c.owner, c.owner), 0) << c.link;
    std::string reason;
    std::unique_ptr<OutputFile> output = OutputFile::create(c.link, reason);
    EXPECT_EQ(output != nullptr, c.followed) << c.link << ": " << reason;
    if (!c.followed) {
      EXPECT_EQ(reason, std::string("the symbolic link ") + c.link +
                            " is another user's, who does not own what it points to: it is not followed");
    }
  }
  // A chain is followed link by link: the second link, another user's, points to the caller's file.
  fs::create_symlink("../mine.txt", "theirs/chain.txt");
  ASSERT_EQ(::lchown("theirs/chain.txt", kOther, kOther), 0);
  fs::create_symlink("theirs/chain.txt", "chain.txt");
  std::string reason;
  EXPECT_FALSE(OutputFile::create("chain.txt", reason));
  EXPECT_EQ(reason, "the symbolic link theirs/chain.txt is another user's, who does not own what it points to: it is not followed");
  // A link of a directory on the way is one too: another user's link to a folder of the caller would
  // put the report over the caller's file of that name.
  fs::create_directories("mine");
  writeFile("mine/report.txt", "older\n");
  fs::create_symlink("../mine", "theirs/folder");
  ASSERT_EQ(::lchown("theirs/folder", kOther, kOther), 0);
  EXPECT_FALSE(OutputFile::create("theirs/folder/report.txt", reason));
  EXPECT_EQ(reason, "the symbolic link theirs/folder is another user's, who does not own what it points to: it is not followed");
  EXPECT_EQ(contentOf("mine/report.txt"), "older\n");
  EXPECT_EQ(contentOf("mine.txt"), "older\n");
  EXPECT_EQ(contentOf("theirs/own.txt"), "older\n");
}

// The temporary file is the user's alone while it is written; the commit gives it the permissions and
// the extended attributes of the file it replaces, as they are then.
TEST_F(TempTreeTest, TheTemporaryFileTakesTheReplacedFilesAttributesAtTheCommit) {
  writeFile("report.txt", "older\n");
  std::string reason;
  std::unique_ptr<OutputFile> output = OutputFile::create("report.txt", reason);
  ASSERT_TRUE(output) << reason;
  const std::vector<std::string> temporaries = othersBeside(".", {"report.txt"});
  ASSERT_EQ(temporaries.size(), 1u);
  struct stat status {};
  ASSERT_EQ(::stat(temporaries[0].c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "while it is written";
  // Changed after the output was made: the commit takes what the file has then.
  ASSERT_EQ(::chmod("report.txt", 0754), 0);
  const std::string value = "kept";
  const bool attributes = ::setxattr("report.txt", "user.telmony", value.data(), value.size(), 0) == 0;
  output->writer().print("new\n");
  ASSERT_TRUE(output->commit(reason)) << reason;
  ASSERT_EQ(::stat("report.txt", &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0754u);
  EXPECT_EQ(contentOf("report.txt"), "new\n");
  if (!attributes) GTEST_SKIP() << "this file system keeps no extended attributes of users";
  char got[16] = {};
  EXPECT_EQ(::getxattr("report.txt", "user.telmony", got, sizeof got), static_cast<ssize_t>(value.size()));
  EXPECT_EQ(std::string(got), value);
}

}  // namespace
}  // namespace telmony
