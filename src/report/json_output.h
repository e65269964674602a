// The JSON output: one document, written as the run goes, so that memory stays the same however
// long a log is.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/log_charging.h"
#include "report/currency_totals.h"
#include "report/host_result.h"
#include "report/output.h"
#include "report/views.h"

namespace telmony {

// A text as a JSON string: escaped, with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string jsonString(std::string_view text);

// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, as jsonString does it.
std::string validUtf8(std::string_view text);

// An amount with the currency's decimals, as a JSON number; null where it is not finite.
std::string jsonAmount(double amount, int precision);

class JsonOutput : public ReportOutput {
 public:
  JsonOutput(const OutputOptions& options, Writer& out) : options_(options), out_(out) {}

  bool showsConnections() const override { return options_.connections; }
  void begin() override;
  void beginMonth(const ReportMonth& month) override;
  void beginHost(const HostResult& host) override;
  void connection(const HostResult& host, const ChargedConnection& connection) override;
  void endHost(const HostResult& result) override;
  void abandonHost(const HostResult& partial) override;
  // Every problem is listed under "problems", with the month it belongs to.
  void problem(const Diagnostic& problem) override;
  // Every warning is listed under "warnings", in the same form.
  void warning(const Diagnostic& warning) override { problem(warning); }
  // Listed under "files", each once.
  void usedFile(const UsedFile& file) override;
  // The month's lines, written with its totals.
  void lines(const TogetherResult& together) override;
  void endMonth(const CurrencyTotalList& totals, std::size_t hostCount) override;
  // The range's figures per host: written after the months as "summary".
  void endRange(const RangeSummary& summary) override;
  void end(const CurrencyTotalList& totals) override;

 private:
  // The members of a host after its connections: its figures, terms, budget, days, other tariffs
  // and notes, without the closing brace.
  void writeFigures(const HostResult& result);
  // "days":[...], and what they leave of the Total where a bill in euro rounds each.
  void writeDays(const HostResult& result, const DaysResult& days);
  // Where a later version of the tariff holds in the month: the member that names the "from" of the
  // version that charged the connection, into its object.
  void putVersion(RowText& row, const HostResult& host);

  struct Problem {
    Diagnostic diagnostic;
    std::optional<ReportMonth> month;
  };
  OutputOptions options_;
  Writer& out_;
  std::vector<Problem> problems_;
  std::vector<UsedFile> files_;
  std::optional<std::string> lines_;  // the month's member "together", with --together
  std::string summary_;  // the member "summary" of a range, written after "months"
  RowText row_;  // the connection being written
  CostTexts costs_;
  // Where versions of the tariff hold in the month: the version of the last connection written, and
  // the member that names it (,"version_from":...).
  std::string versionLabel_;
  std::string versionMember_;
  std::optional<ReportMonth> month_;  // of the month being written
  // The problems from this one on came before the month they belong to (a section of --rate-as is
  // read before its month begins).
  std::size_t unplaced_ = 0;
  bool begun_ = false;
  bool firstMonth_ = true;
  bool firstHost_ = true;
  bool firstConnection_ = true;
};

}  // namespace telmony
