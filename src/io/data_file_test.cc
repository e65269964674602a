#include "io/data_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_tree.h"

namespace telmony {
namespace {

TEST_F(TempTreeTest, LookUpDataFilePassesOverADirectory) {
  fs::create_directory("../folder.log");
  writeFile("folder.log", "cwd\n");
  EXPECT_EQ(readAll("folder"), Lines{"cwd\n"});

  fs::remove("folder.log");
  fs::create_directory("folder.log");
  const DataFileLookup lookup = lookUpDataFile("folder", ".log");
  EXPECT_FALSE(lookup.reader.has_value());
  EXPECT_EQ(lookup.name, "folder.log");
}

TEST_F(TempTreeTest, LookUpDataFilePrefersTheParentDirectory) {
  writeFile("../host.log", "parent\n");
  writeFile("host.log", "cwd\n");
  EXPECT_EQ(readAll("host"), Lines{"parent\n"});
  EXPECT_EQ(lookUpDataFile("host", ".log").path, "../host.log");
  fs::remove("../host.log");
  EXPECT_EQ(readAll("host"), Lines{"cwd\n"});
}

TEST_F(TempTreeTest, LookUpDataFileLowersTheNameAndAppendsTheExtensionOnlyWhenAbsent) {
  struct NameCase {
    const char* name;
    const char* extension;
    const char* fileOnDisk;
  };
  const std::vector<NameCase> cases = {
      {"DEFAULT", ".log", "default.log"},
      {"Dial.Logger", ".LOG", "dial.logger"},
      {"archive.log.old", ".log", "archive.log.old"},
      {"catalog", ".log", "catalog.log"},
      {"Telmony.CFG", ".cfg", "telmony.cfg"},
      {"plain", ".Cfg", "plain.cfg"},
  };
  for (const NameCase& c : cases) {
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
