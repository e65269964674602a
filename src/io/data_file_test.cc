/*
 * Checks where a data file is looked for and what happens to a path that cannot be read. The tests
 * lay out files in the current directory and its parent, call lookUpDataFile, and compare the path
 * found, the name looked for and the list of places passed over. One test calls LineReader::open
 * directly to tell a file named by the caller from one found by a lookup, and another puts a
 * substitute file system in place to produce failures that do not depend on the user's rights.
 */
#include "io/data_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/file_system.h"
#include "support/temp_tree.h"

namespace telmony {
namespace {

TEST_F(TempTreeTest, LookUpDataFilePassesOverADirectory) {
  fs::create_directory("../folder.log");
  writeFile("folder.log", "cwd\n");
  EXPECT_EQ(readAll("folder"), Lines{"cwd\n"});

  // The file has to go before a directory can take its name. With a directory in both places
  // nothing is opened, but the lookup still reports the name it tried.
  fs::remove("folder.log");
  fs::create_directory("folder.log");
  const DataFileLookup lookup = lookUpDataFile("folder", ".log");
  EXPECT_FALSE(lookup.reader.has_value());
  EXPECT_EQ(lookup.name, "folder.log");
}

TEST_F(TempTreeTest, LookUpDataFilePassesOverWhatIsNoRegularFileAndSaysWhy) {
  // A FIFO is not waited for: opened by the lookup, it would stop the run until a writer came.
  ASSERT_EQ(::mkfifo("../pipe.log", 0600), 0);
  writeFile("pipe.log", "cwd\n");
  // The link is followed: the reason describes the device it leads to, not the link.
  fs::create_symlink("/dev/null", "../device.log");
  fs::create_directory("../folder.log");
  struct Case {
    const char* name;
    std::vector<PassedOver> passedOver;
    bool found;
  };
  // Only the first name has a readable file in the current directory to fall back on. A name that
  // exists nowhere leaves the list empty, since absence is not a file passed over.
  const std::vector<Case> cases = {
      {"pipe", {{"../pipe.log", "Is a FIFO"}}, true},
      {"device", {{"../device.log", "Is a device"}}, false},
      {"folder", {{"../folder.log", "Is a directory"}}, false},
      {"absent", {}, false},
  };
  for (const Case& c : cases) {
    const DataFileLookup lookup = lookUpDataFile(c.name, ".log");
    EXPECT_EQ(lookup.reader.has_value(), c.found) << c.name;
    // An assertion rather than an expectation, because the loop below indexes both lists by the
    // expected size.
    ASSERT_EQ(lookup.passedOver.size(), c.passedOver.size()) << c.name;
    for (std::size_t i = 0; i < c.passedOver.size(); ++i) {
      EXPECT_EQ(lookup.passedOver[i].path, c.passedOver[i].path) << c.name;
      EXPECT_EQ(lookup.passedOver[i].reason, c.passedOver[i].reason) << c.name;
    }
  }
  EXPECT_EQ(lookUpDataFile("pipe", ".log").path, "pipe.log");
}

// A pipe that the caller opened (`--config=<(...)`) is read; what may wait for ever or never end is
// refused with the reason, without waiting: a FIFO of the file system that no writer holds open, a
// device, a file of procfs.
TEST_F(TempTreeTest, AFileNamedOutrightMayBeAPipeButNothingEndless) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // The reader meets the end of the pipe only once the write end is closed, so the thread closes
  // it after its one line. So short a text fits into the pipe's buffer, and the thread can finish
  // before anything is read.
  std::thread writer([&ends] {
    const std::string text = "[home]\n";
    EXPECT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
  });
  std::optional<LineReader> reader = LineReader::open("/dev/fd/" + std::to_string(ends[0]));
  // Joined before the next assertion: a failing ASSERT returns from the test, and destroying a
  // thread that is still joinable would end the whole program.
  writer.join();
  ASSERT_TRUE(reader.has_value());
  std::string line;
  EXPECT_TRUE(reader->next(line));
  EXPECT_EQ(line, "[home]\n");
  EXPECT_FALSE(reader->next(line));
  EXPECT_FALSE(reader->failed());
  ::close(ends[0]);

  ASSERT_EQ(::mkfifo("named.fifo", 0600), 0);
  fs::create_directory("named.dir");
  // A procfs file presents itself as a regular file, so its type alone does not give it away, and
  // the link's name does not show where it leads.
  fs::create_symlink("/proc/self/status", "status.cfg");
  struct RefusedCase {
    const char* path;
    const char* reason;
    bool absent;
  };
  const std::vector<RefusedCase> cases = {
      {"named.fifo", "Is a FIFO", false},
      {"/dev/zero", "Is a device", false},
      {"/dev/urandom", "Is a device", false},
      {"status.cfg", "Is a file of procfs", false},
      {"named.dir", "Is a directory", false},
      {"nothing.here", "No such file or directory", true},
  };
  for (const RefusedCase& c : cases) {
    // These paths are refused with the same reason whether the caller named them or a lookup found
    // them. Only the missing file counts as absent, which is what lets a lookup go on without
    // listing it.
    for (const FileSource source : {FileSource::named, FileSource::found}) {
      OpenFailure failure;
      EXPECT_FALSE(LineReader::open(c.path, FileCoding::plain, source, &failure)) << c.path;
      EXPECT_EQ(failure.reason, c.reason) << c.path;
      EXPECT_EQ(failure.absent, c.absent) << c.path;
    }
  }
  // Found by a lookup, even a pipe is passed over.
  ASSERT_EQ(::pipe(ends), 0);
  OpenFailure failure;
  // The same kind of path was read above; only the source differs. Both ends are still open here,
  // so the refusal does not come from a missing writer.
  EXPECT_FALSE(LineReader::open("/dev/fd/" + std::to_string(ends[0]), FileCoding::plain, FileSource::found, &failure));
  EXPECT_EQ(failure.reason, "Is a FIFO");
  ::close(ends[0]);
  ::close(ends[1]);
}

TEST_F(TempTreeTest, LookUpDataFileNamesAnUnreadableFileAndReadsTheNextPlace) {
  writeFile("../locked.log", "parent\n");
  writeFile("locked.log", "cwd\n");
  fs::permissions("../locked.log", fs::perms::none);
  // Root may read a file whatever its mode, so the refusal that this test needs would not happen.
  if (::access("../locked.log", R_OK) == 0) GTEST_SKIP() << "this user reads files of mode 000 (root)";
  const DataFileLookup lookup = lookUpDataFile("locked", ".log");
  ASSERT_TRUE(lookup.reader.has_value());
  EXPECT_EQ(lookup.path, "locked.log");
  ASSERT_EQ(lookup.passedOver.size(), 1u);
  // The unreadable file in the parent directory is reported although the lookup succeeded with the
  // next place.
  EXPECT_EQ(lookup.passedOver[0].path, "../locked.log");
  EXPECT_EQ(lookup.passedOver[0].reason, "Permission denied");
}

// What the machine lets a user who is not root meet (a file it may not read, one that vanishes
// between the lookup's places), met through a file system that refuses the path, whoever runs.
TEST_F(TempTreeTest, LookUpDataFilePassesOverAFileTheFileSystemRefuses) {
  writeFile("../host.log", "parent\n");
  writeFile("host.log", "cwd\n");
  struct Case {
    const char* what;
    std::map<std::string, OpenFailure> refused;
    std::optional<std::string> found;  // the path read, if any
    std::vector<PassedOver> passedOver;
  };
  // The flag in each failure says whether the file is absent. In the last case the parent's file
  // opens at once, so the refusal set for "host.log" is never met and nothing is listed.
  const std::vector<Case> cases = {
      {"parent unreadable", {{"../host.log", {false, "Permission denied"}}}, "host.log",
       {{"../host.log", "Permission denied"}}},
      {"both unreadable",
       {{"../host.log", {false, "Permission denied"}}, {"host.log", {false, "Input/output error"}}},
       std::nullopt,
       {{"../host.log", "Permission denied"}, {"host.log", "Input/output error"}}},
      // Gone between the directory's listing and the open: as if it had never been there.
      {"parent gone", {{"../host.log", {true, "No such file or directory"}}}, "host.log", {}},
      {"current unreadable", {{"host.log", {false, "Permission denied"}}}, "../host.log", {}},
  };
  for (const Case& c : cases) {
    FixedFileSystem files;
    files.refused = c.refused;
    // Declared after the file system it installs and therefore destroyed before it, at the end of
    // each round.
    const ScopedFileSystem scoped(files);
    const DataFileLookup lookup = lookUpDataFile("HOST", ".log");
    // The path is turned into an optional so that a lookup without a reader compares equal to a
    // case that expects no file.
    EXPECT_EQ(lookup.reader ? std::optional<std::string>(lookup.path) : std::nullopt, c.found) << c.what;
    ASSERT_EQ(lookup.passedOver.size(), c.passedOver.size()) << c.what;
    for (std::size_t i = 0; i < c.passedOver.size(); ++i) {
      EXPECT_EQ(lookup.passedOver[i].path, c.passedOver[i].path) << c.what;
      EXPECT_EQ(lookup.passedOver[i].reason, c.passedOver[i].reason) << c.what;
    }
  }
  // The machine's file system is back in place.
  EXPECT_EQ(lookUpDataFile("host", ".log").path, "../host.log");
}

TEST_F(TempTreeTest, LookUpDataFilePrefersTheParentDirectory) {
  writeFile("../host.log", "parent\n");
  writeFile("host.log", "cwd\n");
  EXPECT_EQ(readAll("host"), Lines{"parent\n"});
  EXPECT_EQ(lookUpDataFile("host", ".log").path, "../host.log");
  // With the parent's copy gone, the same name leads to the file in the current directory.
  fs::remove("../host.log");
  EXPECT_EQ(readAll("host"), Lines{"cwd\n"});
}

TEST_F(TempTreeTest, LookUpDataFileLowersTheNameAndAppendsTheExtensionOnlyWhenAbsent) {
  struct NameCase {
    const char* name;
    const char* extension;
    const char* fileOnDisk;
  };
  // The extension counts wherever it occurs: "dial.logger" contains ".log" and stays as it is, and
  // so does "archive.log.old". "catalog" has the letters but not the dot, so it becomes
  // "catalog.log". The extension is lowered too, as ".Cfg" shows.
  const std::vector<NameCase> cases = {
      {"DEFAULT", ".log", "default.log"},
      {"Dial.Logger", ".LOG", "dial.logger"},
      {"archive.log.old", ".log", "archive.log.old"},
      {"catalog", ".log", "catalog.log"},
      {"Telmony.CFG", ".cfg", "telmony.cfg"},
      {"plain", ".Cfg", "plain.cfg"},
  };
  for (const NameCase& c : cases) {
    // Each file holds its own name, so the line read back proves which file was opened.
    writeFile(c.fileOnDisk, std::string(c.fileOnDisk) + "\n");
    DataFileLookup lookup = lookUpDataFile(c.name, c.extension);
    ASSERT_TRUE(lookup.reader) << c.name;
    EXPECT_EQ(lookup.name, c.fileOnDisk);
    EXPECT_EQ(lookup.path, c.fileOnDisk);
    std::string line;
    ASSERT_TRUE(lookup.reader->next(line)) << c.name;
    EXPECT_EQ(line, std::string(c.fileOnDisk) + "\n") << c.name;
  }
}

TEST_F(TempTreeTest, LookUpDataFileNamesBothPlacesWhenNeitherHoldsTheFile) {
  // A stored name with capitals is not the lowered name that is looked for.
  writeFile("Telmony.CFG", "[default]\n");
  writeFile("../Dial.Logger", "x\n");
  struct MissingCase {
    const char* name;
    const char* extension;
    const char* lookedFor;
  };
  // Opening goes by the exact lowered name, so a file stored with capitals is not found where the
  // file system tells the cases apart. The name is still filled in for a message, while the path
  // stays empty.
  const std::vector<MissingCase> cases = {
      {"Telmony.CFG", ".cfg", "telmony.cfg"},
      {"Dial.Logger", ".log", "dial.logger"},
      {"default", ".log", "default.log"},
  };
  for (const MissingCase& c : cases) {
    const DataFileLookup lookup = lookUpDataFile(c.name, c.extension);
    EXPECT_FALSE(lookup.reader) << c.name;
    EXPECT_EQ(lookup.name, c.lookedFor);
    EXPECT_EQ(lookup.path, "");
  }
}

TEST_F(TempTreeTest, LookUpDataFileTakesNamesLongerThanAnyFixedBuffer) {
  std::string directory;
  // The directory comes to 470 characters: 40 times "component" and a slash, and 70 digits. Its
  // parts are in lower case because the whole name is lowered, directories included.
  for (int i = 0; i < 40; ++i) directory += "component" + std::to_string(i) + "/";
  fs::create_directories(directory);
  writeFile(directory + "host.log", "deep\n");
  ASSERT_GT(directory.size(), 300u);
  EXPECT_EQ(readAll(directory + "HOST"), Lines{"deep\n"});

  const DataFileLookup lookup = lookUpDataFile(directory + "missing", ".log");
  EXPECT_FALSE(lookup.reader);
  EXPECT_EQ(lookup.name, directory + "missing.log");
}

}  // namespace
}  // namespace telmony
