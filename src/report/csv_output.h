// The CSV output: one table per run, as RFC 4180 writes it (a header row, commas, CR LF line ends,
// fields quoted where they must be).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "accounting/log_charging.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/views.h"

namespace telmony {

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a comma, a quote,
// a CR or a LF.
std::string csvField(std::string_view text);

// A name of the configuration or of a file of offers (host, level name, currency, section) as a
// field that a spreadsheet opens as text: valid UTF-8, each byte that is not replaced by U+FFFD as
// the JSON output does it, every control character but the tab and the line feed replaced by U+FFFD
// as well, and with a leading "'" where it begins with "=", "+", "-", "@" or a tab, which a
// spreadsheet would read as the start of a formula.
std::string csvNameField(std::string_view name);

enum class CsvTable { levels, connections, days, bill };

class CsvOutput : public ReportOutput {
 public:
  CsvOutput(const OutputOptions& options, Writer& out);

  // A CSV document holds one table: of levels (with the other tariffs' totals), of connections or of
  // days. Empty when the views fit in one, otherwise the message that refuses them.
  static std::string refusal(const OutputOptions& options);

  bool showsConnections() const override { return table_ == CsvTable::connections; }
  void runMonths(const RunMonths& months) override { versions_ = months.versions; }
  void beginMonth(const ReportMonth& month) override;
  void beginHost(const HostResult& host) override;
  void connection(const HostResult& host, const ChargedConnection& connection) override;
  void endHost(const HostResult& result) override;
  void abandonHost(const HostResult&) override { flushRows(out_, row_); }
  // With --together, rows "line" after the month's hosts: the sum of the own costs of the line's
  // hosts and each section's price of the line, named by the hosts, each after rows "line_version" of
  // its versions where several priced the month; a row "not_in_line" for each host billed in another
  // currency.
  void lines(const TogetherResult& together) override;
  // A run that ends before its first month (no configuration, no matching host) still writes the
  // header row: the document is a table without rows.
  void end(const CurrencyTotalList&) override;

 private:
  void writeHeader(bool billingPeriods);
  // The currency column, and with --currency=EUR the columns converted_from and euro_rate after it.
  std::string currencyFields(const std::string& currency, const std::optional<CurrencyConversion>& conversion) const;
  // Where a later version of another tariff holds in the month, a row of each version that priced it,
  // before the tariff's total row: `key` ("version", or "line_version" for a line), named after `name`
  // as "Total (from 15.04.1999)", with its time, units and cost; rated_as names the section, cheapest
  // is empty.
  void writeVersionRows(const std::string& rowStart, const char* key, const char* name, const RatedResult& rated,
                        int decimals);

  // The rows of a host's levels, terms and Total, of its budget and of the other tariffs.
  void writeLevelRows(const HostResult& result, const std::string& rowStart, const std::string& currency);
  // After the rows of a host's connections or days: a row of each amount of the Total that they do
  // not show (the fee of the month or period), and a row of what the rows as shown leave of the
  // Total (the units rounded per connection, a bill in euro rounded once), so that the rows add up
  // to the Total. `key` goes in the first column after the host, `before` and `after` are the
  // empty fields around units and cost.
  void writeRemainderRows(const HostResult& result, const char* before, const char* after);

  Writer& out_;
  std::optional<ReportMonth> month_;  // the month being written
  CsvTable table_ = CsvTable::levels;
  // The level table gains a last column rated_as: empty on the host's own rows, the section's name
  // on a total row of another tariff.
  bool ratedAs_ = false;
  bool headed_ = false;  // the header row is written, with the run's first month
  bool rotated_ = false;  // each connection names the file it was read from
  bool billingPeriods_ = false;  // the header has first_day and last_day where no month tells it
  bool euro_ = false;  // every row says what its amounts were converted into euro from
  // The connection table gains a last column version: which version of the host's tariff charged
  // the connection, where several hold in its month ("from 15.04.1999"), otherwise empty.
  bool versions_ = false;
  // What every connection row of the host begins and ends with, and the row being written.
  std::string rowStart_;
  std::string rowEnd_;
  RowText row_;
  CostTexts costs_;
  // The units and the amount (in steps of the host's last decimal, as shown) of the rows of the
  // host written so far.
  std::int64_t shownUnits_ = 0;
  std::int64_t shownSteps_ = 0;
};

}  // namespace telmony
