/*
 * Turns the words of the command line into an Options value, or into one message that says what is
 * wrong. parseOptions walks the words once, looks each option up in a constant table, fetches its
 * value and hands both to apply, which checks the value and stores it. Rules that span several
 * options wait for checkCombination after the last word, because options may come in any order.
 * Parsing stops at the first refusal, so a false result can leave the caller's Options partly
 * filled.
 */
#include "run/options.h"

#include <charconv>
#include <string_view>

#include "accounting/clock_change.h"
#include "base/euro.h"
#include "base/month.h"
#include "base/text.h"
#include "check/log_formats.h"
#include "report/output.h"
#include "run/record.h"

namespace telmony {

namespace {

enum class OptionId {
  help, version, connections, daily, check, listHosts, format, config, logDir, to, rateAs, tariffs, billingDay,
  rotated, exact, timeZone, output, strict, record, end, logFormat, currency, together, bill,
  billTolerance
};

struct OptionEntry {
  std::string_view name;
  OptionId id;
  // True makes a value mandatory and false forbids one; parseOptions enforces both, so no option
  // has an optional value.
  bool takesValue;
};

// Names stand without their leading dashes, which parseOptions strips before the lookup. A new
// entry also needs a case in apply: its switch has no default, and an id without a case would be
// accepted and ignored.
constexpr OptionEntry kOptions[] = {
    {"help", OptionId::help, false},         {"version", OptionId::version, false},
    {"connections", OptionId::connections, false}, {"daily", OptionId::daily, false},
    {"check", OptionId::check, false},       {"format", OptionId::format, true},
    {"config", OptionId::config, true},      {"log-dir", OptionId::logDir, true},
    {"to", OptionId::to, true},              {"rate-as", OptionId::rateAs, true},
    {"list-hosts", OptionId::listHosts, false}, {"tariffs", OptionId::tariffs, true},
    {"billing-day", OptionId::billingDay, true},
    {"rotated", OptionId::rotated, false},
    {"exact", OptionId::exact, false},       {"time-zone", OptionId::timeZone, true},
    {"output", OptionId::output, true},
    {"strict", OptionId::strict, false},
    {"record", OptionId::record, true},      {"end", OptionId::end, true},
    {"log-format", OptionId::logFormat, true},
    {"currency", OptionId::currency, true},
    {"together", OptionId::together, false},
    {"bill", OptionId::bill, true},          {"bill-tolerance", OptionId::billTolerance, true},
};

// Compares whole names, so an abbreviation such as "--form" finds nothing. The result points into
// the constant table and stays valid for the whole run; null means that the option is unknown.
const OptionEntry* findOption(std::string_view name) {
  for (const OptionEntry& entry : kOptions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string quoted(std::string_view text) { return concat({"'", text, "'"}); }

// The digits alone, no more than a connection's minutes that a log line can hold.
bool parseRecordSeconds(const std::string& value, Options& options) {
  long long seconds = 0;
  // from_chars skips no blanks but does read a minus sign, and "-0" would come out as 0, so the
  // sign is tested on the text itself. It stops at the first character that is no digit: for "1.5"
  // end rests on the dot, short of the text's end, and the value is refused.
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  if (value.empty() || value[0] == '-' || value[0] == '+' || failure != std::errc{} ||
      end != value.data() + value.size() || seconds > kLongestRecordedSeconds) {
    return false;
  }
  options.recordSeconds = seconds;
  return true;
}

// --record and --end.
bool applyRecordOption(OptionId id, const std::string& value, Options& options, std::string& error) {
  // The id is tested first so that the text of '--end' is never read as a number of seconds.
  if (id == OptionId::record && !parseRecordSeconds(value, options)) {
    error = "invalid argument " + quoted(value) +
            " for '--record'; valid arguments are the connection's whole seconds, 0 or more";
    return false;
  }
  if (id == OptionId::end) {
    if (!endTimeIsValid(value)) {
      error = "invalid argument " + quoted(value) +
              " for '--end'; valid arguments are a local date and time as YYYY-MM-DDTHH:MM:SS";
      return false;
    }
    // Kept as written. Whether '--record' is there too cannot be told yet, since it may follow
    // later; checkCombination settles that.
    options.recordEnd = value;
  }
  return true;
}

// --currency: the euro alone, the one currency whose fixed rates to others are known.
bool applyCurrencyOption(const std::string& value, Options& options, std::string& error) {
  // An exact comparison: "eur" and the empty value of "--currency=" are refused like any other
  // code.
  if (value != kEuroCode) {
    error = concat({"invalid argument ", quoted(value), " for '--currency'; the valid argument is 'EUR'"});
    return false;
  }
  options.currency = value;
  return true;
}

// --billing-day: the digits alone, no sign, no blank, nothing after them.
bool applyBillingDay(const std::string& value, Options& options, std::string& error) {
  int day = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), day);
  // "07" gives 7 and passes. "15x" leaves end on the x, "99999999999" does not fit an int and sets
  // failure, and "-1" parses but falls below 1. The upper bound of 28 is a day that every month
  // has, so a period can begin on it in February too.
  if (value.empty() || failure != std::errc{} || end != value.data() + value.size() || day < 1 ||
      day > kLastBillingDay) {
    error = "invalid argument " + quoted(value) +
            " for '--billing-day'; valid arguments are the day of the month each period begins on, 1 to 28";
    return false;
  }
  options.billingDay = day;
  return true;
}

// --bill-tolerance: the digits alone, up to a day.
bool applyBillTolerance(const std::string& value, Options& options, std::string& error) {
  long long seconds = 0;
  const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // Both bounds are included: 86400 passes and 86401 does not. A number too large for long long
  // sets failure, so it is refused rather than cut down.
  if (value.empty() || failure != std::errc{} || end != value.data() + value.size() || seconds < 0 ||
      seconds > 86400) {
    error = "invalid argument " + quoted(value) +
            " for '--bill-tolerance'; valid arguments are the seconds that a billed call's start and length may "
            "differ from the log's, 0 to 86400";
    return false;
  }
  options.billTolerance = seconds;
  return true;
}

// Stores one option, with an empty value for those that take none. A repeated option overwrites
// what it stored before, except '--rate-as', which collects. False comes with error filled in.
bool apply(const OptionEntry& entry, const std::string& value, Options& options, std::string& error) {
  switch (entry.id) {
    case OptionId::help: options.help = true; break;
    case OptionId::version: options.version = true; break;
    case OptionId::connections: options.connections = true; break;
    case OptionId::daily: options.daily = true; break;
    case OptionId::check: options.check = true; break;
    case OptionId::listHosts: options.listHosts = true; break;
    case OptionId::rotated: options.rotated = true; break;
    case OptionId::exact: options.exact = true; break;
    case OptionId::strict: options.strict = true; break;
    case OptionId::together: options.together = true; break;
    case OptionId::timeZone:
      if (!findTimeZone(value)) {
        error = "invalid argument " + quoted(value) +
                " for '--time-zone'; valid arguments are the names of the system's time zone database, such as "
                "'Europe/Berlin'";
        return false;
      }
      options.timeZone = value;
      break;
    case OptionId::format:
      // This test lets checkCombination look the name up again and use the result without a null
      // test.
      if (findOutputFormat(value) == nullptr) {
        error = concat({"invalid argument ", quoted(value), " for '--format'; valid arguments are ", outputFormatNames()});
        return false;
      }
      options.format = value;
      break;
    case OptionId::logFormat:
      if (findLogFormat(value) == nullptr) {
        error = concat({"invalid argument ", quoted(value), " for '--log-format'; valid arguments are ", logFormatNames()});
        return false;
      }
      options.logFormat = value;
      break;
    case OptionId::record:
    case OptionId::end: return applyRecordOption(entry.id, value, options, error);
    case OptionId::currency: return applyCurrencyOption(value, options, error);
    case OptionId::billingDay: return applyBillingDay(value, options, error);
    case OptionId::billTolerance: return applyBillTolerance(value, options, error);
    case OptionId::config:
    case OptionId::logDir:
    case OptionId::to:
    case OptionId::rateAs:
    case OptionId::tariffs:
    case OptionId::output:
    case OptionId::bill:
      // An empty value gets this far from "--config=" or from an empty next word, so it is caught
      // here, before it could pass for a given file, directory, month or section.
      if (value.empty()) {
        error = "option '--" + std::string(entry.name) + "' needs a value that is not empty";
        return false;
      }
      if (entry.id == OptionId::config) options.configFile = value;
      if (entry.id == OptionId::logDir) options.logDirectory = value;
      if (entry.id == OptionId::to) options.toMonth = value;
      if (entry.id == OptionId::rateAs) options.rateAs.push_back(value);
      if (entry.id == OptionId::tariffs) options.tariffsFile = value;
      if (entry.id == OptionId::output) options.outputFile = value;
      if (entry.id == OptionId::bill) options.bill = value;
      break;
  }
  return true;
}

// The first option given that shapes a report or a check, which a list of host names has no use for.
std::string reportOnlyOption(const Options& options) {
  // The order of these tests, not the order on the command line, decides which option is named:
  // "--format=csv --check" yields "--check". An empty result means that none was found.
  if (options.check) return "--check";
  if (options.connections) return "--connections";
  if (options.daily) return "--daily";
  if (options.toMonth) return "--to";
  if (!options.rateAs.empty()) return "--rate-as";
  if (options.together) return "--together";
  if (options.tariffsFile) return "--tariffs";
  // Options with a plain default keep no trace of having been given, so they are compared with
  // that default; "--billing-day=1" or "--format=text" therefore counts as not given.
  if (options.billingDay != 1) return "--billing-day";
  if (options.rotated) return "--rotated";
  if (options.timeZone) return "--time-zone";
  if (options.strict) return "--strict";
  if (options.logFormat != kClassicLogFormat) return "--log-format=" + options.logFormat;
  if (options.currency) return "--currency";
  if (options.bill) return "--bill";
  if (findOutputFormat(options.format) != &defaultOutputFormat()) return "--format=" + options.format;
  return {};
}

// Options that make no sense together.
bool checkCombination(const Options& options, std::string& error) {
  // Both are optionals, so "--record=0" counts as given although its value is zero.
  if (options.recordEnd && !options.recordSeconds) {
    error = "'--end' needs '--record': it gives the end of the connection that '--record' appends";
    return false;
  }
  if (options.recordSeconds) {
    std::string other = options.listHosts ? "--list-hosts" : options.outputFile ? "--output" : reportOnlyOption(options);
    // '--exact' is tested apart from reportOnlyOption because that function also serves
    // '--list-hosts', which may be combined with '--exact'.
    if (options.exact && other.empty()) other = "--exact";
    if (!other.empty()) {
      error = concat({"'--record' cannot be combined with '", other, "': it appends a line to a log and prints nothing"});
      return false;
    }
  }
  if (const std::string other = options.listHosts ? reportOnlyOption(options) : std::string(); !other.empty()) {
    error = concat({"'--list-hosts' cannot be combined with '", other, "': it prints the host names alone"});
    return false;
  }
  // refusal returns an empty string when the format can show the requested views. A check is left
  // out because it has its own test of the format at the end.
  if (!options.check) {
    error = findOutputFormat(options.format)->refusal(outputOptionsOf(options));
    if (!error.empty()) return false;
  }
  if (options.check && (options.connections || options.daily || options.toMonth)) {
    error = "'--check' cannot be combined with '--connections', '--daily' or '--to'";
    return false;
  }
  if (options.check && options.currency) {
    error = "'--check' cannot be combined with '--currency': it shows the plans as the configuration writes them";
    return false;
  }
  // This comes before the test of '--check' with '--together', so a check with '--together' but no
  // '--rate-as' is told about the missing '--rate-as'.
  if (options.together && options.rateAs.empty()) {
    error = "'--together' needs '--rate-as': it prices the connections of all hosts as one line under the "
            "sections that '--rate-as' names";
    return false;
  }
  if (options.check && options.together) {
    error = "'--check' cannot be combined with '--together': it compares the costs of a report";
    return false;
  }
  if (options.billTolerance && !options.bill) {
    error = "'--bill-tolerance' needs '--bill': it sets how far a billed call may lie from the logged connection";
    return false;
  }
  if (options.tariffsFile && options.rateAs.empty()) {
    error = "'--tariffs' needs '--rate-as': it names the file of the sections that '--rate-as' compares";
    return false;
  }
  // A format without makeCheck can print reports but no check, as with "--check --format=csv".
  if (options.check && findOutputFormat(options.format)->makeCheck == nullptr) {
    error = concat({"'--check' prints ", checkFormatTitles(), ", not '--format=", options.format, "'"});
    return false;
  }
  return true;
}

}  // namespace

OutputOptions outputOptionsOf(const Options& options) {
  // Designated initializers must follow the order in which OutputOptions declares its members.
  // checkCombination uses this same conversion, so a format judges the views exactly as they are
  // derived here.
  return {.connections = options.connections,
          .daily = options.daily,
          .ratedAs = !options.rateAs.empty(),
          .rotated = options.rotated,
          .billingPeriods = options.billingDay != 1,
          .euro = options.currency.has_value(),
          .bill = options.bill.has_value()};
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    // Only the first word counts: in "default -h" the "-h" stays an argument.
    if (i == 1 && word == "-h") {
      options.help = true;
      continue;
    }
    // "-o FILE" is "--output FILE".
    const std::string_view outputWord = "--output";
    // Rewriting the word sends "-o" through the table like the long name, with the file taken from
    // the next word. After "--" it stays a plain argument.
    if (!optionsEnded && word == "-o") word = outputWord;
    // A single dash does not make an option, so "-4" or "-x" is kept as an argument.
    if (optionsEnded || !word.starts_with("--")) {
      options.arguments.emplace_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    // For "--format=json" equals is 8, so the name is the 6 characters from position 2, and the
    // value starts at 9. Only the first equals sign splits; later ones belong to the value.
    const std::string_view name = word.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
    const OptionEntry* entry = findOption(name);
    if (entry == nullptr) {
      error = "unrecognized option " + quoted(word.substr(0, equals));
      return false;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      if (!entry->takesValue) {
        error = "option '--" + std::string(entry->name) + "' takes no value";
        return false;
      }
      value = word.substr(equals + 1);
    } else if (entry->takesValue) {
      if (i + 1 >= argc) {
        error = "option '--" + std::string(entry->name) + "' needs a value";
        return false;
      }
      // The next word is taken whatever it looks like, even with leading dashes, and the increment
      // keeps the loop from reading it again.
      value = argv[++i];
    }
    if (!apply(*entry, value, options, error)) return false;
  }
  return checkCombination(options, error);
}

}  // namespace telmony
