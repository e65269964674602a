// A fresh directory tree for tests of the data files: root/parent/cwd, with cwd as working
// directory, so that "../" is the parent.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/config_file.h"
#include "io/data_file.h"

namespace telmony {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A fresh tree root/parent/cwd with cwd as working directory, so that "../" is the parent.
class TempTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "telmony_data_file_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "parent" / "cwd");
    savedDirectory_ = fs::current_path();
    fs::current_path(root_ / "parent" / "cwd");
  }

  void TearDown() override {
    fs::current_path(savedDirectory_);
    fs::remove_all(root_);
  }

  // Writes the bytes to a path relative to cwd ("../x" lands in the parent).
  static void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }

  // Every line that the reader delivers from the host log `name`.log.
  static Lines readAll(const std::string& name) {
    DataFileLookup lookup = lookUpDataFile(name, ".log");
    EXPECT_TRUE(lookup.reader.has_value()) << name;
    Lines lines;
    if (!lookup.reader) return lines;
    std::string line;
    while (lookup.reader->next(line)) lines.push_back(line);
    return lines;
  }

  static Lines linesOf(const std::string& bytes) {
    writeFile("case.log", bytes);
    return readAll("case");
  }

  static ConfigFile loadConfig(const std::string& bytes) {
    writeFile("telmony.cfg", bytes);
    DataFileLookup lookup = lookUpDataFile("Telmony.CFG", ".cfg");
    EXPECT_TRUE(lookup.reader.has_value());
    return lookup.reader ? loadConfigFile(*lookup.reader) : ConfigFile{};
  }

 private:
  fs::path root_;
  fs::path savedDirectory_;
};

}  // namespace telmony
