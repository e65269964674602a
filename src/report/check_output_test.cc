#include "report/check_output.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "base/diagnostic.h"
#include "io/writer.h"
#include "report/json_document.h"

namespace telmony {
namespace {

const Diagnostic kFirst = findingOf(DiagnosticKind::otherProgramLog, "home.log", 3, "home",
                                   "line looks like another program's connection log");
const Diagnostic kSecond = findingOf(DiagnosticKind::endOffDuration, "home.log", 9, "home", "END 10:00:00 differs \xFF");

// A finding is written when it is told, not held until the end: a log of any size takes no memory.
TEST(CheckOutput, TextPrintsEachFindingWhenTold) {
  StringWriter out;
  TextCheckOutput output(out.writer());
  output.finding(kFirst);
  EXPECT_EQ(out.text(), "home.log:3: home: line looks like another program's connection log\n");
  CheckResult rest;
  rest.findings.push_back(kSecond);  // one not told on its own comes at the end, after the others
  output.end(rest);
  EXPECT_EQ(out.text(), "home.log:3: home: line looks like another program's connection log\n"
                        "home.log:9: home: END 10:00:00 differs \xFF\n");
}

// The document streamed finding by finding is the one document that holds them all, byte for byte.
TEST(CheckOutput, JsonStreamsFindingsIntoOneDocument) {
  for (const std::size_t told : {0u, 1u, 2u}) {
    StringWriter out;
    JsonCheckOutput output(out.writer());
    CheckResult result;
    result.month = ReportMonth{.month = 4, .year = 1998, .billingDay = 1};
    result.files.push_back({.host = {}, .path = "telmony.cfg", .read = true});
    const DiagnosticList all{kFirst, kSecond};
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (i < told) {
        output.finding(all[i]);
        EXPECT_NE(out.text().find("\"line\":3"), std::string::npos) << told;
      } else {
        result.findings.push_back(all[i]);
      }
    }
    output.end(result);
    const std::string text = out.text();
    const json document = json::parse(text);
    ASSERT_EQ(document["findings"].size(), 2u) << told;
    EXPECT_EQ(document["findings"][1]["line"], 9) << told;
    EXPECT_EQ(document["findings"][1]["message"], "END 10:00:00 differs \xEF\xBF\xBD") << told;
    EXPECT_EQ(document["files"][0]["path"], "telmony.cfg") << told;
    EXPECT_TRUE(document["problems"].empty()) << told;
    EXPECT_EQ(text, document.dump() + "\n") << told;
  }
}

// A plan's money terms carry the names that the report's rows of the terms carry, so that one reader
// serves both documents.
TEST(CheckOutput, JsonNamesTheMoneyTermsAsTheReportDoes) {
  StringWriter out;
  JsonCheckOutput output(out.writer());
  CheckResult result;
  PlanDescription& plan = result.plans.emplace_back();
  plan.host = "home";
  plan.terms.connectionFee = 0.25;
  plan.terms.periodFee = 9.5;
  plan.terms.includedUnits = 30;
  plan.terms.minimumUnits = 2;
  output.end(result);
  const json terms = json::parse(out.text())["plans"][0]["terms"];
  EXPECT_EQ(terms, json::parse(R"({"connection_fee":0.25,"period_fee":9.5,"included":30,"minimum":2})"));
}

// A missing log is worded as the report's message words it.
TEST(CheckOutput, TextWordsALogNotReadAsTheReportDoes) {
  StringWriter out;
  TextCheckOutput output(out.writer());
  CheckResult result;
  Diagnostic missing = diagnosticOf(DiagnosticKind::logNotFound, "home", "home.log");
  result.files.push_back({.host = "home",
                          .path = "../home.log or home.log",
                          .read = false,
                          .notRead = logLookupText(missing)});
  output.end(result);
  EXPECT_NE(classicText(missing).find(logLookupText(missing)), std::string::npos);
  EXPECT_EQ(out.text(), "\nFiles used:\n  log of home  none read (<..\\home.log> or <home.log> not found)\n");
}

}  // namespace
}  // namespace telmony
