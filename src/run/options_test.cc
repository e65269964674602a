/*
 * Tests parseOptions and outputOptionsOf from the outside, through a helper that builds an argv
 * from a list of words. Accepted calls are checked by the fields they fill, refused ones mostly by
 * their full message, so rewording a message in the parser means changing it here as well. Where a
 * message lists format names, the expected text comes from the same functions the parser uses, and
 * a new table entry does not break it. Each call starts from a fresh Options, so no test depends
 * on another.
 */
#include "run/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "check/log_formats.h"
#include "report/output.h"

namespace telmony {
namespace {

struct Parsed {
  bool ok = false;
  Options options;
  std::string error;
};

// Takes the words by value because it puts a program name in front of them: parseOptions starts at
// index 1, so the first word given here is the one that may be "-h".
Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "telmony");
  std::vector<const char*> argv;
  // The pointers refer to the strings in words, so they are collected only after the insertion,
  // which may move those strings. No null pointer ends the array; parseOptions goes by the count
  // alone.
  for (const std::string& word : words) argv.push_back(word.c_str());
  Parsed parsed;
  parsed.ok = parseOptions(static_cast<int>(argv.size()), argv.data(), parsed.options, parsed.error);
  return parsed;
}

// None of these words begins with two dashes, so each call must come back unchanged as arguments.
// That includes the empty word, "-4", and "-h" in second place, which must not turn on the help.
TEST(Options, ClassicCallsKeepEveryWordAsAnArgument) {
  const std::vector<std::vector<std::string>> calls = {
      {"default", "4.98"}, {"default", "-4"}, {"def*", "4", "extra"}, {"-x", "4.98"}, {"default", "-h"}, {""},
  };
  for (const auto& call : calls) {
    const Parsed parsed = parse(call);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    EXPECT_EQ(parsed.options.arguments, call);
    EXPECT_FALSE(parsed.options.help);
    EXPECT_EQ(parsed.options.format, "text");
  }
}

// Mixes options with arguments and uses both "--name=value" and "--name value". The two arguments
// must keep their order, and the two uses of '--rate-as' must add up to b, c instead of the second
// replacing the first.
TEST(Options, LongOptionsStandAnywhereAndTakeTheirValueInEitherForm) {
  const Parsed parsed = parse({"--connections", "home", "--format", "json", "4.98", "--daily", "--rate-as=b",
                               "--rate-as", "c", "--to=12.98", "--config=x.cfg", "--log-dir", "logs"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.arguments, (std::vector<std::string>{"home", "4.98"}));
  EXPECT_TRUE(parsed.options.connections);
  EXPECT_TRUE(parsed.options.daily);
  EXPECT_EQ(parsed.options.format, "json");
  EXPECT_EQ(parsed.options.rateAs, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(parsed.options.toMonth, "12.98");
  EXPECT_EQ(parsed.options.configFile, "x.cfg");
  EXPECT_EQ(parsed.options.logDirectory, "logs");
}

TEST(Options, DoubleDashEndsTheOptionsAndShortHelpCountsOnlyFirst) {
  // The "--" itself is dropped, and "--connections" behind it is kept as an argument, dashes
  // included, without setting the flag.
  const Parsed ended = parse({"--daily", "--", "--connections", "4.98"});
  ASSERT_TRUE(ended.ok);
  EXPECT_TRUE(ended.options.daily);
  EXPECT_FALSE(ended.options.connections);
  EXPECT_EQ(ended.options.arguments, (std::vector<std::string>{"--connections", "4.98"}));
  EXPECT_TRUE(parse({"-h"}).options.help);
  // The long "--help" works in any place, unlike "-h", which asks for help only as the first word.
  EXPECT_TRUE(parse({"home", "--help"}).options.help);
  EXPECT_TRUE(parse({"--version", "home"}).options.version);
}

// Each case expects the complete message. The two spellings of '--colour' show that the name is
// cut at the equals sign before it is quoted. '--config=' and '--currency=' get different messages
// because an empty currency is judged like any wrong code, while a missing next word is noticed
// before the value is looked at. The case with '--check' and '--tariffs' fails for want of
// '--rate-as', not because of the check.
TEST(Options, RefusedCallsNameTheOptionAndWhatItTakes) {
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"--colour"}, "unrecognized option '--colour'"},
      {{"--colour=red"}, "unrecognized option '--colour'"},
      {{"--format=xml"}, "invalid argument 'xml' for '--format'; valid arguments are " + outputFormatNames()},
      {{"--format"}, "option '--format' needs a value"},
      {{"--daily=yes"}, "option '--daily' takes no value"},
      {{"--config="}, "option '--config' needs a value that is not empty"},
      {{"--format=csv", "--daily", "--connections"},
       "'--connections' and '--daily' cannot be combined with '--format=csv': a CSV document holds one table"},
      {{"--check", "--daily"}, "'--check' cannot be combined with '--connections', '--daily' or '--to'"},
      {{"--check", "--to=5.98"}, "'--check' cannot be combined with '--connections', '--daily' or '--to'"},
      {{"--check", "--tariffs=offers.cfg"},
       "'--tariffs' needs '--rate-as': it names the file of the sections that '--rate-as' compares"},
      {{"--check", "--format=csv"}, concat({"'--check' prints ", checkFormatTitles(), ", not '--format=csv'"})},
      {{"--check", "--format=html"}, concat({"'--check' prints ", checkFormatTitles(), ", not '--format=html'"})},
      {{"--currency=USD"}, "invalid argument 'USD' for '--currency'; the valid argument is 'EUR'"},
      {{"--currency=eur"}, "invalid argument 'eur' for '--currency'; the valid argument is 'EUR'"},
      {{"--currency="}, "invalid argument '' for '--currency'; the valid argument is 'EUR'"},
      {{"--currency"}, "option '--currency' needs a value"},
      {{"--check", "--currency=EUR"},
       "'--check' cannot be combined with '--currency': it shows the plans as the configuration writes them"},
      {{"--list-hosts", "--currency=EUR"},
       "'--list-hosts' cannot be combined with '--currency': it prints the host names alone"},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.words);
    EXPECT_FALSE(parsed.ok) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
  // JSON and HTML take the two views together that CSV refuses in the cases above.
  EXPECT_TRUE(parse({"--format=json", "--daily", "--connections"}).ok);
  EXPECT_EQ(parse({"home", "--currency", "EUR"}).options.currency, "EUR");
  // '--currency' reaches the output formats as the euro flag, which must be set only when the
  // option was given.
  EXPECT_TRUE(outputOptionsOf(parse({"home", "--currency=EUR", "--format=csv"}).options).euro);
  EXPECT_FALSE(outputOptionsOf(parse({"home", "--format=csv"}).options).euro);
  EXPECT_TRUE(parse({"--format=html", "--daily", "--connections", "--rate-as=b", "--to=5.98"}).ok);
  // The check also checks the sections of --rate-as, from the file of --tariffs where it is named.
  EXPECT_TRUE(parse({"--check", "--rate-as=b", "--tariffs=offers.cfg", "--format=json", "--billing-day=15"}).ok);
}

// The accepted values cover both ends of the range and a leading zero, which is read as decimal,
// so "07" is 7.
TEST(Options, BillingDayIsADayOfOneToTwentyEightWrittenInDigits) {
  EXPECT_EQ(parse({"home"}).options.billingDay, 1);
  for (const auto& [word, day] : std::vector<std::pair<std::string, int>>{
           {"--billing-day=1", 1}, {"--billing-day=15", 15}, {"--billing-day=28", 28}, {"--billing-day=07", 7}}) {
    const Parsed parsed = parse({"home", word});
    ASSERT_TRUE(parsed.ok) << word << ": " << parsed.error;
    EXPECT_EQ(parsed.options.billingDay, day) << word;
  }
  EXPECT_EQ(parse({"--billing-day", "9"}).options.billingDay, 9);
  // Each value fails in its own way: 0, 29, 31 and -1 are outside the range, "+5", "x" and " 15"
  // do not begin with a number that from_chars reads, "15x" and "1.5" have something left over,
  // and the last one overflows an int.
  for (const std::string value : {"0", "29", "31", "-1", "+5", "x", "15x", " 15", "1.5", "99999999999"}) {
    const Parsed parsed = parse({"home", "--billing-day=" + value});
    EXPECT_FALSE(parsed.ok) << value;
    EXPECT_EQ(parsed.error, "invalid argument '" + value +
                                "' for '--billing-day'; valid arguments are the day of the month each period "
                                "begins on, 1 to 28");
  }
  // An empty value and a missing one are told apart: the first reaches the range test and is
  // quoted as '', the second is refused before any value exists.
  EXPECT_EQ(parse({"--billing-day="}).error,
            "invalid argument '' for '--billing-day'; valid arguments are the day of the month each period begins on, "
            "1 to 28");
  EXPECT_EQ(parse({"--billing-day"}).error, "option '--billing-day' needs a value");
}

TEST(Options, BillNamesTheBillAndItsToleranceIsSecondsUpToADay) {
  const Parsed parsed = parse({"home", "4.98", "--bill=bill.csv", "--bill-tolerance", "30"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.bill, "bill.csv");
  EXPECT_EQ(parsed.options.billTolerance, 30);
  EXPECT_TRUE(outputOptionsOf(parsed.options).bill);
  // Without the option the tolerance stays unset instead of becoming 0, so a default can be told
  // from an explicit "--bill-tolerance=0".
  EXPECT_FALSE(parse({"home"}).options.billTolerance);
  // Both ends of the range, 0 and 86400 seconds, are valid; 86401 heads the refused values below.
  EXPECT_TRUE(parse({"home", "--bill=b.csv", "--bill-tolerance=0"}).ok);
  EXPECT_TRUE(parse({"home", "--bill=b.csv", "--bill-tolerance=86400"}).ok);
  // The last value has 20 digits, more than a long long holds, and must be refused like the
  // others, not wrapped or cut to the limit.
  for (const std::string value : {"86401", "-1", "+5", "x", "1.5", " 9", "99999999999999999999"}) {
    const Parsed bad = parse({"home", "--bill=b.csv", "--bill-tolerance=" + value});
    EXPECT_FALSE(bad.ok) << value;
    EXPECT_EQ(bad.error, "invalid argument '" + value +
                             "' for '--bill-tolerance'; valid arguments are the seconds that a billed call's start "
                             "and length may differ from the log's, 0 to 86400");
  }
  EXPECT_EQ(parse({"home", "--bill="}).error, "option '--bill' needs a value that is not empty");
  // The value 60 is valid in itself, so this refusal comes from the test of the combination, after
  // all words are read.
  EXPECT_EQ(parse({"home", "--bill-tolerance=60"}).error,
            "'--bill-tolerance' needs '--bill': it sets how far a billed call may lie from the logged connection");
}

TEST(Options, TariffsNamesTheFileOfTheRatedSectionsAndNeedsThem) {
  const Parsed parsed = parse({"*", "4.98", "--tariffs=offers.cfg", "--rate-as=cheap"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.tariffsFile, "offers.cfg");
  EXPECT_FALSE(parse({"home"}).options.tariffsFile);
  // The file alone is not enough: without '--rate-as' there are no sections to read from it.
  EXPECT_EQ(parse({"home", "--tariffs=offers.cfg"}).error,
            "'--tariffs' needs '--rate-as': it names the file of the sections that '--rate-as' compares");
  // The empty value is refused while the word is being read, so its message comes before the one
  // about the missing '--rate-as'.
  EXPECT_EQ(parse({"home", "--tariffs="}).error, "option '--tariffs' needs a value that is not empty");
}

// The flag is off unless given, and the refusals show the order of the tests. A missing
// '--rate-as' is reported for '--together' before it is for '--tariffs', and '--list-hosts' is
// tested earlier still. The call with '--check' includes '--rate-as' because the missing section
// would otherwise be named first.
TEST(Options, TogetherNeedsRateAsAndTakesNoValue) {
  const Parsed parsed = parse({"*", "4.98", "--rate-as=flat", "--together"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(parsed.options.together);
  EXPECT_FALSE(parse({"*", "4.98", "--rate-as=flat"}).options.together);
  const std::string needs = "'--together' needs '--rate-as': it prices the connections of all hosts as one line "
                            "under the sections that '--rate-as' names";
  EXPECT_EQ(parse({"*", "4.98", "--together"}).error, needs);
  EXPECT_EQ(parse({"*", "4.98", "--together", "--tariffs=offers.cfg"}).error, needs);
  // '--rate-as' is present here, so the only thing wrong is the value, and that is refused before
  // combinations are looked at.
  EXPECT_EQ(parse({"--together=yes", "--rate-as=flat"}).error, "option '--together' takes no value");
  EXPECT_EQ(parse({"--check", "*", "4.98", "--rate-as=flat", "--together"}).error,
            "'--check' cannot be combined with '--together': it compares the costs of a report");
  EXPECT_EQ(parse({"--list-hosts", "--together"}).error,
            "'--list-hosts' cannot be combined with '--together': it prints the host names alone");
}

// '--rotated' must pass next to a check as well as a report, and must reach the output formats
// through outputOptionsOf.
TEST(Options, RotatedTakesNoValueAndGoesWithTheViewsAndTheCheck) {
  const Parsed parsed = parse({"home", "4.98", "--rotated", "--check", "--format=json", "--log-dir=logs"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(parsed.options.rotated);
  EXPECT_TRUE(outputOptionsOf(parse({"home", "--rotated", "--connections", "--format=csv"}).options).rotated);
  EXPECT_FALSE(parse({"home"}).options.rotated);
  EXPECT_EQ(parse({"--rotated=yes"}).error, "option '--rotated' takes no value");
}

TEST(Options, ListHostsTakesNoValueAndKeepsTheArguments) {
  // "--format=text" passes beside '--list-hosts' because it equals the default, and '--config' and
  // '--log-dir' pass because they say where to read, not how a report looks.
  const Parsed parsed = parse({"n*", "--list-hosts", "--config", "x.cfg", "--log-dir=logs", "--format=text"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_TRUE(parsed.options.listHosts);
  EXPECT_EQ(parsed.options.arguments, (std::vector<std::string>{"n*"}));
  EXPECT_EQ(parsed.options.configFile, "x.cfg");
  EXPECT_FALSE(parse({"home"}).options.listHosts);
  EXPECT_TRUE(parse({"--list-hosts", "--help"}).options.help);
  EXPECT_EQ(parse({"--list-hosts=all"}).error, "option '--list-hosts' takes no value");
  // Behind "--" even an existing option name is only an argument.
  EXPECT_EQ(parse({"--", "--list-hosts"}).options.arguments, (std::vector<std::string>{"--list-hosts"}));
}

// Each option is tried with '--list-hosts' before and after it, since the message must not depend
// on the order of the words. A format is named together with its value, the others by name alone,
// even when they were given one.
TEST(Options, ListHostsRefusesWhatShapesAReportAndNamesIt) {
  const struct {
    std::vector<std::string> words;
    const char* other;
  } cases[] = {
      {{"--check"}, "--check"},
      {{"--connections"}, "--connections"},
      {{"--daily"}, "--daily"},
      {{"--to=12.98"}, "--to"},
      {{"--rate-as", "b"}, "--rate-as"},
      {{"--format=csv"}, "--format=csv"},
      {{"--rotated"}, "--rotated"},
      {{"--format", "json"}, "--format=json"},
      {{"--billing-day=15"}, "--billing-day"},
      {{"--bill=bill.csv"}, "--bill"},
      // The first one met, in the order above, is named; the check's own refusal comes second.
      {{"--format=csv", "--check"}, "--check"},
  };
  for (const auto& c : cases) {
    for (const bool listFirst : {true, false}) {
      std::vector<std::string> words = c.words;
      // insert places the word in front of the iterator, so begin makes it the first word and end
      // the last.
      words.insert(listFirst ? words.begin() : words.end(), "--list-hosts");
      const Parsed parsed = parse(words);
      EXPECT_FALSE(parsed.ok) << c.other;
      EXPECT_EQ(parsed.error,
                "'--list-hosts' cannot be combined with '" + std::string(c.other) + "': it prints the host names alone");
    }
  }
}

// Covers the range of seconds, the form of the end time, and the options that '--record' excludes.
TEST(Options, RecordTakesWholeSecondsAndALocalEnd) {
  const Parsed parsed = parse({"--record=90", "--end", "1998-04-30T23:59:30", "home"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(parsed.options.recordSeconds, 90);
  EXPECT_EQ(parsed.options.recordEnd, "1998-04-30T23:59:30");
  EXPECT_EQ(parse({"--record=0", "home"}).options.recordSeconds, 0);
  // The largest length is 2147483647 minutes and 59 seconds: 2147483647 * 60 + 59 = 128849018879.
  // One second more would be another full minute, and 128849018880 is among the refused values.
  EXPECT_EQ(parse({"--record=128849018879", "home"}).options.recordSeconds, 128849018879);  // INT_MAX minutes
  for (const char* seconds : {"", "-1", "+1", "1.5", " 1", "1 ", "1e3", "128849018880", "99999999999999999999"}) {
    EXPECT_EQ(parse({std::string("--record=") + seconds, "home"}).error,
              std::string("invalid argument '") + seconds +
                  "' for '--record'; valid arguments are the connection's whole seconds, 0 or more");
  }
  // In order: a day that April lacks, 29 February in a common year, hour 24, a blank instead of
  // the T, a month of one digit, a time before 1970, and second 60.
  for (const char* end : {"1998-04-31T00:00:00", "1998-02-29T00:00:00", "1998-04-30T24:00:00", "1998-04-30 23:59:30",
                          "1998-4-30T23:59:30", "1969-12-31T23:59:59", "1998-04-30T23:59:60"}) {
    EXPECT_EQ(parse({"--record=1", std::string("--end=") + end, "home"}).error,
              std::string("invalid argument '") + end +
                  "' for '--end'; valid arguments are a local date and time as YYYY-MM-DDTHH:MM:SS");
  }
  // 2000 is divisible by 400 and so a leap year, which makes its 29 February a real date.
  EXPECT_TRUE(parse({"--record=1", "--end=2000-02-29T00:00:00", "home"}).ok);
  EXPECT_EQ(parse({"--end=2000-02-29T00:00:00", "home"}).error,
            "'--end' needs '--record': it gives the end of the connection that '--record' appends");
  // '--exact' is in this list although '--list-hosts' allows it: the parser refuses it for
  // '--record' in a separate step. '--log-format=syslog' is named with its value, so the word
  // itself can serve as the expected text.
  for (const char* other : {"--check", "--list-hosts", "--rotated", "--exact", "--log-format=syslog"}) {
    EXPECT_EQ(parse({"--record=1", other, "home"}).error,
              std::string("'--record' cannot be combined with '") + other +
                  "': it appends a line to a log and prints nothing");
  }
  // The short "-o" is reported under its long name, because the parser replaces it before the
  // lookup.
  EXPECT_EQ(parse({"--record=1", "-o", "x", "home"}).error,
            "'--record' cannot be combined with '--output': it appends a line to a log and prints nothing");
  // '--log-dir' remains allowed, as it only tells where the logs are.
  EXPECT_TRUE(parse({"--record=1", "--log-dir=logs", "home"}).ok);
}

// Names are matched by case, so "Syslog" is unknown although "syslog" is in the table. Without the
// option the name is "classic".
TEST(Options, LogFormatNamesAnEntryOfTheTable) {
  EXPECT_EQ(parse({"home"}).options.logFormat, "classic");
  EXPECT_EQ(parse({"home", "--log-format=syslog"}).options.logFormat, "syslog");
  EXPECT_EQ(parse({"home", "--log-format=Syslog"}).error,
            "invalid argument 'Syslog' for '--log-format'; valid arguments are " + logFormatNames());
}

}  // namespace
}  // namespace telmony
