/*
 * Checks that a log's rotations are told apart from its neighbours, put in order and found on
 * disk. The first two tests need no files: they put names straight to the rules. The other two
 * write small files into a temporary tree and ask a finder about them, the last with a fixed file
 * system that reports kinds of file the tree does not really hold. There the order of the set-up
 * counts: the fixed answers are filled in and put in place before the finder is asked.
 */
#include "io/rotations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "io/file_system.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

TEST(RotationName, NumberedAndDatedNamesAsLogRotationWritesThem) {
  struct Case {
    const char* name;
    bool rotation;
  };
  // A number is taken without a leading zero, so 0 passes and 01 does not. Dates pass with eight
  // or ten digits, or with dashes between their parts; four digits are too few. At most one
  // compression suffix may follow, in lower case, and it needs a number or date before it, hence
  // the refusal of home.log.gz.
  const std::vector<Case> cases = {
      {"home.log.1", true},           {"home.log.2.gz", true},          {"home.log.12", true},
      {"home.log.0", true},           {"home.log-19980501", true},      {"home.log-19980501.gz", true},
      {"home.log-1998050112", true},  {"home.log-1998-05-01", true},    {"home.log", false},
      {"home.log.gz", false},         {"home.log.", false},             {"home.log.01", false},
      {"home.log.1.bak", false},      {"home.log.1.gz.gz", false},      {"home.log.x", false},
      {"home.log-1998", false},       {"home.log-19980501-", false},    {"home.log-abc19980501", false},
      {"home.logs.1", false},         {"other.log.1", false},           {"home.log.2.GZ", false},
      // Compressed by other programs: found, so that they are never passed over in silence.
      {"home.log.1.xz", true},        {"home.log.3.bz2", true},         {"home.log-19980501.zst", true},
      {"home.log.xz", false},         {"home.log.1.xz.gz", false},      {"home.log.1.lz", false},
  };
  // The name in the message tells which case failed, as the loop goes on after a failed one.
  for (const Case& c : cases) EXPECT_EQ(isRotationName(c.name, "home.log"), c.rotation) << c.name;
}

TEST(RotationName, OlderRotationsComeFirst) {
  // Numbered ones count down to 1, numbers compared as numbers; dated ones follow, earliest first.
  const std::vector<std::string> expected = {"home.log.10.gz", "home.log.9",          "home.log.2.gz",
                                             "home.log.2",     "home.log.1",          "home.log-19980301.gz",
                                             "home.log-19980401", "home.log-19980501"};
  // Reversing puts each name away from its place, so the sort has to move them all. home.log.2.gz
  // and home.log.2 share a number, so only the rule that the compressed one comes first decides
  // between them.
  std::vector<std::string> names = expected;
  std::reverse(names.begin(), names.end());
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return rotatedBefore(a, b, "home.log"); });
  EXPECT_EQ(names, expected);
}

TEST_F(TempTreeTest, RotationFinderListsTheFilesBesideTheLogOlderFirst) {
  for (const char* name : {"../home.log", "../home.log.1", "../home.log.2.gz", "../home.log-19980401",
                           "../home.log.3.xz", "../home.log.txt", "../homer.log.1", "../other.log.1",
                           "home.log.3"}) {
    writeFile(name, "x\n");
  }
  fs::create_directory("../home.log.4");  // a folder is no rotation, as it is no log
  RotationFinder finder;
  std::vector<std::string> paths;
  std::vector<FileCoding> codings;
  std::vector<std::string> unread;
  for (const Rotation& rotation : finder.find("../", "home.log")) {
    paths.push_back(rotation.path);
    codings.push_back(rotation.coding);
    unread.push_back(rotation.unreadCompression);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"../home.log.3.xz", "../home.log.2.gz", "../home.log.1",
                                             "../home.log-19980401"}));
  // The .xz file has the coding plain as well, so the coding alone does not tell whether a
  // rotation can be read; unreadCompression has to be looked at too.
  EXPECT_EQ(codings,
            (std::vector<FileCoding>{FileCoding::plain, FileCoding::gzip, FileCoding::plain, FileCoding::plain}));
  EXPECT_EQ(unread, (std::vector<std::string>{"xz", "", "", ""}));
  // The same finder keeps directories apart: the empty prefix gives just the home.log.3 written
  // without "../", which the first list did not hold.
  EXPECT_EQ(finder.find("", "home.log").size(), 1u);
  EXPECT_EQ(finder.find("../", "other.log").size(), 1u);
  EXPECT_TRUE(finder.find("../", "none.log").empty());
}

// What the file system says is no regular file is no rotation: it is passed over with the reason its
// open gives, where a device or a mount point would be needed on the machine.
TEST_F(TempTreeTest, RotationFinderPassesOverWhatTheFileSystemSaysIsNoRegularFile) {
  for (const char* name : {"../home.log", "../home.log.1", "../home.log.2", "../home.log.3"}) writeFile(name, "x\n");
  FixedFileSystem files;
  // All four files are written as regular ones, so only these statuses make .1 and .2 anything
  // else.
  files.statuses = {{"../home.log.1", {FileKind::other}}, {"../home.log.2", {FileKind::directory}}};
  files.refused = {{"../home.log.1", {false, "Is a device"}}, {"../home.log.2", {false, "Is a directory"}}};
  const ScopedFileSystem scoped(files);
  RotationFinder finder;
  std::vector<std::string> found;
  for (const Rotation& rotation : finder.find("../", "home.log")) found.push_back(rotation.path);
  EXPECT_EQ(found, std::vector<std::string>{"../home.log.3"});
  std::vector<std::string> passedOver;
  for (const PassedOver& file : finder.passedOver("../", "home.log")) passedOver.push_back(file.path + ": " + file.reason);
  // Here .1 comes before .2, whereas find() puts the higher number first.
  EXPECT_EQ(passedOver, (std::vector<std::string>{"../home.log.1: Is a device", "../home.log.2: Is a directory"}));
}

}  // namespace
}  // namespace telmony
