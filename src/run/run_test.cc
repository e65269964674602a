#include "run/run.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "io/line_reader.h"

namespace telmony {
namespace {

namespace fs = std::filesystem;

// The example configuration and logs in a folder of their own, and a rotation of nordnet's log.
class RunReadings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "telmony-run-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const fs::path examples = fs::path(TELMONY_SOURCE_DIR) / "examples";
    for (const char* name : {"telmony.cfg", "nordnet.log", "campus.log", "alpnet.log"}) {
      fs::copy_file(examples / name, dir_ / name);
    }
    fs::copy_file(examples / "nordnet.log", dir_ / "nordnet.log.1");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The files that a run with `arguments` opens, the configuration included.
  std::size_t filesOpenedBy(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "telmony");
    for (const std::string& option : {"--config=" + (dir_ / "telmony.cfg").string(), "--log-dir=" + dir_.string(),
                                     "--output=" + (dir_ / ("report" + std::to_string(++runs_))).string()}) {
      arguments.push_back(option);
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const std::size_t before = LineReader::filesOpened();
    EXPECT_EQ(runTelmony(static_cast<int>(argv.size()), argv.data(), stdin), 0) << arguments[1];
    return LineReader::filesOpened() - before;
  }

  fs::path dir_;
  // Each run writes a report of its own: one that replaced another could take the place of a file
  // that an earlier test read (a number of the file system given again), which a run refuses.
  int runs_ = 0;
};

// A range reads each log (and each rotation) once for all its months, counting what is read
// otherwise in the same reading: twelve months open the files that the first month alone opens,
// whether single connections are shown (the later months' held until their turn) or a bill compares
// each month's calls.
TEST_F(RunReadings, RangeOpensEachLogOnce) {
  const std::string bill = "--bill=" + (dir_ / "bill.csv").string();
  std::ofstream(dir_ / "bill.csv") << "Datum;Uhrzeit;Dauer;Einheiten;Betrag\n12.11.1998;10:00:00;5:00;3;0,36\n";
  const std::vector<std::vector<std::string>> views = {
      {},
      {"--daily", "--rate-as=campus"},
      {"--billing-day=15", "--format=json"},
      {"--rotated", "--format=csv"},
      {"--connections"},
      {"--connections", "--format=json", "--daily", "--rate-as=campus"},
      {"--connections", "--rotated", "--format=csv"},
      {bill},
      {bill, "--connections", "--rotated", "--format=html"},
  };
  for (const std::vector<std::string>& view : views) {
    std::vector<std::string> month = {"*", "11.98"};
    month.insert(month.end(), view.begin(), view.end());
    std::vector<std::string> twelveMonths = month;
    twelveMonths.push_back("--to=10.99");
    const std::size_t alone = filesOpenedBy(month);
    const std::size_t twelve = filesOpenedBy(twelveMonths);
    EXPECT_GE(alone, 4u);
    EXPECT_EQ(twelve, alone) << testing::PrintToString(view);
  }
}

// A later version of a tariff in some section is an entry of the one reading as well: the range
// still opens each log once.
TEST_F(RunReadings, RangeOverVersionsOpensEachLogOnce) {
  std::ofstream config(dir_ / "telmony.cfg", std::ios::app);
  config << "$ from 01.03.1999 ; a new price\nu 0.11 CHF\n";
  config.close();
  const std::size_t alone = filesOpenedBy({"*", "11.98"});
  EXPECT_EQ(filesOpenedBy({"*", "11.98", "--to=10.99"}), alone);
  EXPECT_EQ(filesOpenedBy({"*", "11.98", "--to=10.99", "--rate-as=campus", "--rotated"}),
            filesOpenedBy({"*", "11.98", "--rate-as=campus", "--rotated"}));
}

// The system log is read once as well, for all the months of a range and for all the versions of a
// tariff in a month: its connections are gathered once and each entry is charged from them.
TEST_F(RunReadings, SystemLogOpensOnceForMonthsAndVersions) {
  std::ofstream config(dir_ / "telmony.cfg", std::ios::app);
  config << "$ from 15.03.1999 ; a new price\nu 0.11 CHF\n";
  config.close();
  for (const std::vector<std::string>& view : std::vector<std::vector<std::string>>{{}, {"--rotated"}}) {
    std::vector<std::string> plain = {"*", "2.99", "--log-format=syslog"};
    plain.insert(plain.end(), view.begin(), view.end());
    const std::size_t alone = filesOpenedBy(plain);
    EXPECT_GE(alone, 4u);
    std::vector<std::string> versions = plain;
    versions[1] = "3.99";
    EXPECT_EQ(filesOpenedBy(versions), alone) << "a month of two versions " << testing::PrintToString(view);
    std::vector<std::string> range = plain;
    range.push_back("--to=1.2000");
    EXPECT_EQ(filesOpenedBy(range), alone) << "a range over the versions " << testing::PrintToString(view);
  }
}

}  // namespace
}  // namespace telmony
