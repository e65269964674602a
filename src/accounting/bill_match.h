// The provider's itemised bill against the log: each billed call matched to the logged connection
// that starts closest to it, what agrees and what does not, and the likely causes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounting/log_charging.h"
#include "base/euro.h"
#include "io/bill_file.h"
#include "tariff/plan.h"

namespace telmony {

// A logged connection as the bill is compared with it.
struct LoggedCall {
  std::size_t line = 0;   // its line in the log
  std::string file;       // the file it was read from, where a log's rotations are read; else empty
  std::int64_t start = 0;     // DATE and START as written, in seconds since 1 January 1970 00:00
  std::int64_t seconds = 0;   // DURATION as written
  std::int64_t units = 0;     // as billed under the tariff (raised to a minimum)
  double amount = 0.0;        // its cost, with its fee
  int level = -1;             // the one level it reached, 0 = a; -1 where it reached several
};

// The connection as the bill compares it: `unitPrice` of the version that charged it, `terms` the
// money terms of its plan, where it has any (null otherwise).
LoggedCall loggedCallOf(const ChargedConnection& connection, double unitPrice, const MoneyTerms* terms);

enum class BillStatus { agrees, unitsDiffer, amountDiffers, notLogged, notBilled };
inline constexpr std::size_t kBillStatusCount = 5;

// "agrees", "units differ", "amount differs", "not logged", "not billed".
std::string_view billStatusName(BillStatus status);

struct BillEntry {
  BillStatus status = BillStatus::agrees;
  std::optional<BillCall> call;      // none where the call is not billed
  std::optional<LoggedCall> logged;  // none where it is not logged
};

// What the section says of the tariff, where the causes name its lines: the line of the unit line,
// of each level's line and of the hours line of each day type (0 where not known), and the texts of
// those hours lines.
struct TariffLines {
  std::string file;
  std::size_t unitLine = 0;
  std::array<std::size_t, kLevelCount> levelLines{};
  std::array<std::size_t, kDayTypeCount> hoursLines{};
  std::array<std::string, kDayTypeCount> hoursTexts{};
  int unitPrecision = 2;  // the decimals of the unit line's price, as written
};

// How an amount that the log's connections cost (in the report's currency) is billed in the bill's:
// times `factor`, and where the bill is in euro for a tariff of a currency the euro replaced, rounded
// to the cent call by call from that currency's amount (`euroFrom`, its rate), as a bill in euro bills
// each call.
struct BillMoney {
  double factor = 1.0;
  std::optional<EuroRate> euroFrom;
  // The amount of a call in the bill's currency.
  double billed(double amount) const { return billedAmount(amount * factor, euroFrom); }
};

// Seconds that a billed call's start and length may differ from the logged connection's, where
// --bill-tolerance sets none: two clocks that disagree by a minute or two.
inline constexpr std::int64_t kDefaultBillTolerance = 120;

// How the bill is compared with the log: the tolerance of starts and lengths, the plan and its lines,
// and the currency of the bill's amounts, with its decimals.
struct BillComparison {
  std::int64_t tolerance = kDefaultBillTolerance;
  const TariffPlan* plan = nullptr;  // the plan the causes speak of
  const TariffLines* lines = nullptr;
  std::int64_t newYear = 0;  // 1 January of the report year, in days since 1 January 1970
  int precision = 2;
  std::string currency;
  BillMoney money;  // the connections' amounts in `currency`
  // The unit price as its line writes it, where the bill is in another currency ("0.12 DM"); empty
  // where it is the bill's.
  std::string priceAsWritten;
  // Where the bill names no currency and is taken to be in the tariff's currency, one that the euro
  // replaced: its rate, so that amounts in euro are told.
  std::optional<EuroRate> unnamedLegacy;
  std::string amountColumn;  // the header of the bill's amounts, as written
  // How the bill's amounts stand to the report's, where their currencies differ.
  std::string currencyNote;
  // Where the bill is in euro for a tariff of a currency the euro replaced: the computed amounts' conversion.
  std::optional<CurrencyConversion> conversion;
};

struct BillResult {
  std::string file;
  std::string currency;  // of the billed and computed amounts
  int precision = 2;     // their decimals
  std::string currencyNote;  // how they stand to the report's amounts, where in another currency
  std::optional<CurrencyConversion> conversion;  // of the computed amounts into the bill's euro
  bool units = false;   // the bill has a column of units
  bool amount = false;  // and of amounts
  std::vector<BillEntry> entries;  // by their start
  std::array<std::size_t, kBillStatusCount> counts{};
  double billedTotal = 0.0;    // the amounts of the calls billed (units at the unit price where it has none)
  double computedTotal = 0.0;  // the costs of the connections logged, in the bill's currency
  double difference = 0.0;     // billed less computed
  std::optional<std::int64_t> clockOffset;  // the log's start less the bill's, where they differ so
  std::vector<std::string> causes;
  std::size_t passedOver = 0;   // lines of the bill that are no call
  std::size_t otherMonths = 0;  // calls of the host outside the month

  bool agrees() const { return counts[0] == entries.size(); }
};

// Matches the calls to the connections: each call to the connection that starts closest to it
// within the tolerance, with a length within the tolerance too; each connection to one call at most.
// `calls` and `logged` are the host's of the month. The causes are found over all matches.
BillResult compareBill(const std::vector<BillCall>& calls, const std::vector<LoggedCall>& logged,
                       const BillComparison& comparison);

}  // namespace telmony
