// What a run tells its output, event by event, in the order of the run. Each format implements
// the events it shows; the defaults do nothing. The run sequence knows no format: it talks to this
// interface alone.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "accounting/log_charging.h"
#include "base/diagnostic.h"
#include "base/month.h"
#include "io/data_file.h"
#include "io/writer.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/line_result.h"
#include "report/range_summary.h"

namespace telmony {

// The views a command line asks for, which an output must know before the first host: the shape
// of its table, or a combination it refuses. Everything else an output shows follows from the model
// (a host's days, a range's summary, a billing period's dates).
struct OutputOptions {
  bool connections = false;  // a row per charged connection
  bool daily = false;        // a row per day of the month
  bool ratedAs = false;      // the host's log priced under other tariffs as well
  bool rotated = false;      // a host's log and its rotations: each connection names its file
  bool billingPeriods = false;  // --billing-day names a day other than the 1st: months are periods
  bool euro = false;            // --currency=EUR: amounts of the euro's legacy currencies in euro
  bool bill = false;            // --bill: the provider's itemised bill against each host's log
};

// The first and the last month of a run (the same one for a single month); `summed` when the run
// ends with a summary over them (a range).
struct RunMonths {
  ReportMonth first;
  ReportMonth last;
  bool summed = false;
  // Where single connections are shown: a later version of a matching host's tariff holds in a month
  // of the run, so that a connection may be charged by one of several versions.
  bool versions = false;
};

// What every output is told, of a report or of a check.
class Output {
 public:
  virtual ~Output() = default;

  // The run begins, before any file is looked for: the text output prints its banner.
  virtual void start() {}
  // A file the run read, or looked for in vain (a log): a document lists each once.
  virtual void usedFile(const UsedFile&) {}
  // An error that the error stream shows as well: a file missing or unreadable, no host matching,
  // a host or a section of --rate-as that was skipped (its `host` says which). A document lists it.
  virtual void problem(const Diagnostic&) {}
  // A line that the reading leaves out, and goes on (an invalid line of a section): the error stream
  // shows it, and a document lists it.
  virtual void warning(const Diagnostic&) {}
};

class ReportOutput : public Output {
 public:

  // True when the output shows single connections: only then is each one handed to connection().
  virtual bool showsConnections() const { return false; }

  // The months of the run, just before begin(): a document's title names them.
  virtual void runMonths(const RunMonths&) {}
  virtual void begin() {}
  virtual void beginMonth(const ReportMonth&) {}
  // The host's name, currency, precision, unit price and level names are set; its figures are not.
  virtual void beginHost(const HostResult&) {}
  virtual void connection(const HostResult&, const ChargedConnection&) {}
  // Every figure of the host's month: levels, Total, days and rated results where asked for.
  virtual void endHost(const HostResult&) {}
  // A host whose log failed to be read part-way, with the figures of what was read: the output ends
  // what it has begun of the host, if anything; problem() follows.
  virtual void abandonHost(const HostResult&) {}
  // With --together, after the month's last host: its hosts priced as one line under each section of
  // --rate-as, beside the sum of their own costs.
  virtual void lines(const TogetherResult&) {}
  // The month's totals per currency; `hostCount` hosts matched the host argument.
  virtual void endMonth(const CurrencyTotalList& /*totals*/, std::size_t /*hostCount*/) {}
  virtual void endRange(const RangeSummary&) {}
  // The totals per currency of the whole run. A run that ends before its first month (no
  // configuration, no host matching) calls end() after start() and its problems alone: a document
  // is whole all the same.
  virtual void end(const CurrencyTotalList&) {}
};

class CheckOutput;

// A format that --format names: its name and how to make its output.
struct OutputFormatEntry {
  std::string_view name;
  std::string_view title;  // as messages name it: "text", "CSV"
  // What the help says behind the name, with its punctuation: " (a web page with charts)".
  std::string_view gloss;
  std::unique_ptr<ReportOutput> (*make)(const OutputOptions& options, Writer& out);
  // The output of --check in this format; null where the format has none.
  std::unique_ptr<CheckOutput> (*makeCheck)(Writer& out);
  // The message that refuses a combination of views the format cannot show, naming the option;
  // empty when it can show them all.
  std::string (*refusal)(const OutputOptions& options);
  bool document;  // the output is a document of its own: no banner, prompts on the error stream
};

// Every format, the classic text first.
std::span<const OutputFormatEntry> outputFormats();

// The entry of the format named `name`, or null.
const OutputFormatEntry* findOutputFormat(std::string_view name);

// The format of a call without --format: the classic text.
const OutputFormatEntry& defaultOutputFormat();

// "'text', 'csv', 'json' and 'html'": the names, as a message that refuses another lists them.
std::string outputFormatNames();

// "text or JSON": the titles of the formats that --check prints.
std::string checkFormatTitles();

}  // namespace telmony
