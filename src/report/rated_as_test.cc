/*
 * Checks the pricing and comparison of other tariffs, and how the text, JSON and CSV outputs show
 * them. The tests start from the host month that ownResult builds, and apart from the first they
 * write the other tariffs' results by hand, so that costs can be chosen to hit ties, rounding and
 * foreign currencies. Results written by hand carry no difference until compareWithOwn has run on
 * them. Text and CSV are compared as exact strings, so a change of a column's width or of a
 * heading shows up here; JSON is parsed and looked up by key.
 */
#include "report/rated_as.h"

#include <gtest/gtest.h>

#include "base/calendar.h"
#include "io/writer.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "report/csv_output.h"
#include "report/json_output.h"
#include "report/text_report.h"

namespace telmony {
namespace {

// The 69430 seconds print as 19h 17m 10s, and 427 units at 0.12 make 51.24. The cost is a
// parameter of its own, so a test may pass one that does not follow from the units, such as 24.3.
HostResult ownResult(const std::string& currency, int precision, double cost) {
  HostResult own;
  own.month = {4, 1998};
  own.host = "nordnet";
  own.currency = currency;
  own.precision = precision;
  own.unitPrice = 0.12;
  own.total = {69430, 427, cost};
  return own;
}

// The comparison table of `own`, each other tariff compared with its own figures first.
std::string comparisonTable(HostResult& own) {
  // Writes the differences into the caller's results, which is why `own` is not const.
  for (RatedResult& rated : own.rated) compareWithOwn(rated, own.total, own.currency, own.precision);
  StringWriter captured;
  printRatedAs(captured.writer(), own);
  return captured.text();
}

// The cost must come from the rated plan, not from the host's price of 0.12: 7 units at 0.125 make
// 0.875.
TEST(RatedAs, ResultIsPricedWithTheRatedPlan) {
  TariffPlan plan;
  plan.currency = "CHF";
  plan.precision = 3;
  plan.unitPrice = 0.125;
  HostUsage usage;
  usage.totalSeconds = 600;
  usage.totalUnits = 7;
  const RatedResult rated = ratedResultOf("alpnet", plan, usage, ownResult("DM", 2, 51.24));
  EXPECT_EQ(rated.section, "alpnet");
  EXPECT_EQ(rated.currency, "CHF");
  EXPECT_EQ(rated.precision, 3);
  EXPECT_EQ(rated.total.seconds, 600);
  EXPECT_EQ(rated.total.units, 7);
  EXPECT_DOUBLE_EQ(rated.total.cost, 0.875);
  EXPECT_FALSE(rated.comparable);  // another currency than the host's
}

TEST(RatedAs, LineShowsTheDifferenceOnlyInTheHostsCurrency) {
  const HostResult own = ownResult("DM", 2, 51.24);
  // `own` is null where the result is printed without a comparison, as for the host's own line.
  // `line` is the whole expected text, line end included.
  const struct {
    const char* name;
    const char* currency;
    int precision;
    double cost;
    const HostResult* own;
    const char* line;
  } cases[] = {
      // The host's own line: no difference.
      {"nordnet", "DM", 2, 51.24, nullptr, "nordnet         DM      19h 17m 10s     427     51.24\n"},
      {"campus", "DM", 2, 223.06, &own, "campus          DM      19h 17m 10s     427    223.06    +171.82\n"},
      {"cheap", "DM", 2, 40.0, &own, "cheap           DM      19h 17m 10s     427     40.00     -11.24\n"},
      // The same amount computed another way shows as +0.00, never -0.00.
      {"same", "DM", 2, 51.24 - 1e-12, &own, "same            DM      19h 17m 10s     427     51.24      +0.00\n"},
      // The wider precision of the two.
      {"fine", "DM", 3, 51.2405, &own, "fine            DM      19h 17m 10s     427    51.240     +0.000\n"},
      // Another currency: nothing to subtract.
      {"alpnet", "CHF", 2, 57.6, &own, "alpnet          CHF     19h 17m 10s     427     57.60\n"},
      // A long section name is cut to its column.
      {"averyveryverylongname", "DM", 2, 51.24, &own, "averyveryverylo DM      19h 17m 10s     427     51.24      +0.00\n"},
  };
  for (const auto& c : cases) {
    // Sets section, currency, precision and total by position; the other members keep their
    // defaults, which show no difference.
    RatedResult rated{c.name, c.currency, c.precision, {69430, 427, c.cost}};
    if (c.own != nullptr) compareWithOwn(rated, c.own->total, c.own->currency, c.own->precision);
    EXPECT_EQ(ratedLine(rated), c.line) << c.name;
  }
}

// The own tariff is the cheapest here: 223.06 is not below 51.24, so `cheapest` stays 0 and the
// last line gives the host's name. The own row has no difference, as there is nothing to compare
// it with.
TEST(RatedAs, TableListsTheHostsOwnTariffFirst) {
  HostResult own = ownResult("DM", 2, 51.24);
  own.rated = {{"campus", "DM", 2, {69430, 1174, 223.06}}};
  compareWithOwn(own.rated[0], own.total, own.currency, own.precision);
  StringWriter captured;
  printRatedAs(captured.writer(), own);
  EXPECT_EQ(captured.text(),
            "\nRated as other tariffs: nordnet\n\n"
            "Tariff of       Cur.     Time (sec)   Units      Cost Difference\n"
            "----------------------------------------------------------------\n"
            "nordnet         DM      19h 17m 10s     427     51.24\n"
            "campus          DM      19h 17m 10s    1174    223.06    +171.82\n"
            "----------------------------------------------------------------\n"
            "Cheapest: nordnet\n"
            "****************************************************************\n");
}

// "fine" has 4 decimals, so the other rows get 4 as well, and 21.729 - 24.3 shows as -2.5710.
// "alp" has the lowest figure, 1.5, but in CHF. "twin" costs the same as "fine" and comes later,
// so it does not replace it.
TEST(RatedAs, TableShowsEveryAmountWithTheMostDecimalsAndNamesTheCheapestInTheHostsCurrency) {
  HostResult own = ownResult("DM", 2, 24.3);
  // A cheaper offer in another currency is no candidate; of equal costs the first one is named.
  own.rated = {{"fine", "DM", 4, {69430, 427, 21.729}},
               {"alp", "CHF", 1, {69430, 427, 1.5}},
               {"twin", "DM", 2, {69430, 427, 21.729}}};
  EXPECT_EQ(comparisonTable(own),
            "\nRated as other tariffs: nordnet\n\n"
            "Tariff of       Cur.     Time (sec)   Units      Cost Difference\n"
            "----------------------------------------------------------------\n"
            "nordnet         DM      19h 17m 10s     427   24.3000\n"
            "fine            DM      19h 17m 10s     427   21.7290    -2.5710\n"
            "alp             CHF     19h 17m 10s     427    1.5000\n"
            "twin            DM      19h 17m 10s     427   21.7290    -2.5710\n"
            "----------------------------------------------------------------\n"
            "Cheapest: fine\n"
            "****************************************************************\n");
  // The same choice without the text: "fine" is rated[0], and its place is counted from 1 because
  // 0 stands for the host's own tariff.
  const Comparison comparison = comparisonOf(own.currency, own.precision, own.total, own.rated);
  EXPECT_EQ(comparison.decimals, 4);
  EXPECT_EQ(comparison.cheapest, 1u);
}

// Where versions of the other tariff priced the month: a line of each under its row, named as the
// host's table names its versions, with the table's decimals.
TEST(RatedAs, TableShowsTheVersionsThatPricedAnotherTariffUnderItsRow) {
  // The figures of the two versions add up to those of the offer: 40000 + 29430 seconds, 300 + 127
  // units, 38.00 + 12.00. The table prints what it is given, so a change to one of them needs the
  // matching change in the other.
  HostResult own = ownResult("DM", 2, 51.24);
  RatedResult offer{"offer", "DM", 2, {69430, 427, 50.0}};
  // The first version has no start date: its line ends on the day before the next one starts,
  // 14.04. for a change on 15.04.
  offer.versions = {{std::nullopt, 0.12, "DM", std::nullopt, {40000, 300, 38.0}},
                    {civilDays(15, 4, 1998), 0.08, "DM", std::nullopt, {29430, 127, 12.0}}};
  // "fine" is here for its 3 decimals, which the versions' lines have to follow too: 38.000 and
  // 12.000.
  own.rated = {offer, {"fine", "DM", 3, {69430, 427, 51.0}}};
  EXPECT_EQ(comparisonTable(own),
            "\nRated as other tariffs: nordnet\n\n"
            "Tariff of       Cur.     Time (sec)   Units      Cost Difference\n"
            "----------------------------------------------------------------\n"
            "nordnet         DM      19h 17m 10s     427    51.240\n"
            "offer           DM      19h 17m 10s     427    50.000     -1.240\n"
            "  up to 14.04.1998      11h  6m 40s     300    38.000\n"
            "  from 15.04.1998        8h 10m 30s     127    12.000\n"
            "fine            DM      19h 17m 10s     427    51.000     -0.240\n"
            "----------------------------------------------------------------\n"
            "Cheapest: offer\n"
            "****************************************************************\n");
}

// With the option set, `rated_as` must be an array even where no other tariff priced the host, so
// that a reader of the document need not tell a missing key from an empty list.
TEST(RatedAs, JsonHostGainsRatedAsEvenWhenEmpty) {
  HostResult own = ownResult("DM", 2, 51.24);
  // The byte 0xff can't occur in UTF-8. The output has to replace it with U+FFFD, the bytes ef bf
  // bd expected below, or the parser would reject the document.
  const std::vector<RatedResult> rated = {{"campus", "DM", 2, {69430, 1174, 223.06}},
                                          {"alp\xff", "CHF", 1, {69430, 576, 57.6}}};
  const struct {
    std::vector<RatedResult> rated;
    std::size_t count;
  } cases[] = {{rated, 2}, {{}, 0}};
  for (const auto& c : cases) {
    StringWriter captured;
    JsonOutput json({.ratedAs = true}, captured.writer());
    own.rated = c.rated;
    // The events come in the order of a run. end() has to be called before the text is parsed,
    // since a document is whole only then.
    json.begin();
    json.beginMonth(own.month);
    json.beginHost(own);
    json.endHost(own);
    CurrencyTotalList totals;
    json.endMonth(totals, 1);
    json.end(totals);
    const nlohmann::json document = nlohmann::json::parse(captured.text());
    const nlohmann::json& list = document["months"][0]["hosts"][0]["rated_as"];
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), c.count);
    if (c.count == 2) {
      EXPECT_EQ(list[0]["host"], "campus");
      EXPECT_EQ(list[0]["units"], 1174);
      EXPECT_DOUBLE_EQ(list[0]["cost"].get<double>(), 223.06);
      EXPECT_EQ(list[1]["host"], "alp\xef\xbf\xbd");
      EXPECT_EQ(list[1]["currency"], "CHF");
      EXPECT_EQ(list[1]["seconds"], 69430);
    }
  }
}

// Splits at CRLF and keeps only what such a pair ends: text behind the last one is dropped, so a
// row without its line end is missing from the count. It knows nothing of quotes, so a line break
// within a field would split the row.
std::vector<std::string> csvLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

TEST(RatedAs, CsvGainsTheRatedAsColumnOnlyWhenAsked) {
  HostResult own = ownResult("DM", 2, 51.24);
  // The level gives the CSV a row ahead of the Total, to show that its two added columns stay
  // empty even where the host's own tariff is the cheapest.
  own.levels.push_back({'a', "Day", 69430, 90.0, 427, 51.24});
  const std::vector<RatedResult> rated = {{"campus", "DM", 2, {69430, 1174, 223.06}},
                                          {"alp,net", "CHF", 2, {69430, 576, 57.6}}};
  for (const bool ratedAs : {false, true}) {
    StringWriter captured;
    CsvOutput csv({.ratedAs = ratedAs}, captured.writer());
    // Without the option the host has no rated results, as in a run that did not ask for them.
    own.rated = ratedAs ? rated : std::vector<RatedResult>();
    csv.begin();
    csv.beginMonth(own.month);
    csv.endHost(own);
    const std::vector<std::string> lines = csvLines(captured.text());
    if (!ratedAs) {
      // The heading, the level and the Total: without the option there are neither extra columns
      // nor extra rows.
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0], "month,year,host,level,name,seconds,seconds_per_unit,units,cost,currency");
      EXPECT_EQ(lines[2], "4,1998,nordnet,total,Total,69430,,427,51.24,DM");
      continue;
    }
    // Two more rows than without the option, one for each other tariff, behind the host's own.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "month,year,host,level,name,seconds,seconds_per_unit,units,cost,currency,rated_as,cheapest");
    EXPECT_EQ(lines[1], "4,1998,nordnet,a,Day,69430,90,427,51.24,DM,,");
    // The own row wins with 51.24 against 223.06 in DM, as the CHF row does not compete. Its
    // `rated_as` field is empty, which tells it from the rows of the other tariffs.
    EXPECT_EQ(lines[2], "4,1998,nordnet,total,Total,69430,,427,51.24,DM,,yes");
    EXPECT_EQ(lines[3], "4,1998,nordnet,total,Total,69430,,1174,223.06,DM,campus,");
    // The comma in the section's name would start a new field, so the name has to be quoted.
    EXPECT_EQ(lines[4], "4,1998,nordnet,total,Total,69430,,576,57.60,CHF,\"alp,net\",");
  }
}

}  // namespace
}  // namespace telmony
