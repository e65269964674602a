// What a report shows of one host: computed once from its plan and usage, read by every output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/charging.h"
#include "base/format.h"
#include "base/month.h"
#include "tariff/plan.h"

namespace telmony {

// The cost of whole units; every amount of every output is computed here.
inline double costOf(std::int64_t units, double unitPrice) { return static_cast<double>(units) * unitPrice; }

// An amount with the currency's decimals, as every output writes it: "%.*f".
std::string formatAmount(double amount, int precision);

// The texts of the costs of single connections, which are mostly a few units each: the text of a
// small unit count is formed once per host and then copied.
class CostTexts {
 public:
  // For the amounts of one host.
  void reset(double unitPrice, int precision);
  // formatAmount(costOf(units, unitPrice), precision), into the row.
  void put(RowText& row, std::int64_t units) {
    if (units >= 0 && units < static_cast<std::int64_t>(texts_.size())) {
      const std::string& text = texts_[static_cast<std::size_t>(units)];
      if (!text.empty()) {
        row.put(std::string_view(text));
        return;
      }
    }
    putNew(row, units);
  }

 private:
  void putNew(RowText& row, std::int64_t units);

  static constexpr std::int64_t kKept = 256;
  double unitPrice_ = 0.0;
  int precision_ = 0;
  std::vector<std::string> texts_;  // by units; empty until formed
};

struct LevelResult {
  char letter = 'a';
  std::string name;
  std::int64_t seconds = 0;
  double secondsPerUnit = 0.0;
  std::int64_t units = 0;
  double cost = 0.0;
};

struct TotalResult {
  std::int64_t seconds = 0;
  std::int64_t units = 0;
  double cost = 0.0;
};

struct HostResult {
  ReportMonth month;
  std::string host;
  std::string currency;
  int precision = 0;  // decimals of every amount of the host
  double unitPrice = 0.0;
  std::vector<LevelResult> levels;  // the defined levels, a to z
  TotalResult total;                // what the host costs: units rounded per connection
};

HostResult hostResultOf(const ReportMonth& month, std::string_view hostName, const TariffPlan& plan,
                        const HostUsage& usage);

}  // namespace telmony
