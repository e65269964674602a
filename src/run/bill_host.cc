#include "run/bill_host.h"

#include <algorithm>
#include <cstdint>

#include "base/euro.h"
#include "base/format.h"
#include "base/text.h"
#include "tariff/terms.h"

namespace telmony {

std::vector<std::string> sectionNumbers(std::span<const std::string> sectionLines) {
  std::vector<std::string> numbers;
  for (const std::string& delivered : sectionLines) {
    if (delivered.starts_with('[')) break;
    const std::string line = delivered.substr(0, delivered.find('\n'));
    if (const std::optional<std::string> number = phoneNumberOf(line)) numbers.push_back(numberDigits(*number));
  }
  return numbers;
}

std::vector<std::string> configNumbers(const ConfigFile& config) {
  std::vector<std::string> numbers;
  for (const std::string& delivered : config.lines) {
    if (!delivered.starts_with('$')) continue;
    const std::string line = delivered.substr(0, delivered.find('\n'));
    if (const std::optional<std::string> number = phoneNumberOf(line)) numbers.push_back(numberDigits(*number));
  }
  return numbers;
}

std::vector<BillCall> hostCallsOf(const BillFile& bill, std::span<const std::string> numbers,
                                  std::span<const std::string> claimed, const ReportDays& days,
                                  std::size_t& otherMonths) {
  const auto among = [](std::span<const std::string> list, const std::string& number) {
    return std::find(list.begin(), list.end(), number) != list.end();
  };
  std::vector<BillCall> calls;
  otherMonths = 0;
  for (const BillCall& call : bill.calls) {
    if (bill.has(BillColumn::number) && (numbers.empty() ? among(claimed, call.number) : !among(numbers, call.number))) {
      continue;
    }
    const std::int64_t day = call.day - days.newYear;
    if (day < days.firstDay || day > days.lastDay) {
      ++otherMonths;
      continue;
    }
    calls.push_back(call);
  }
  return calls;
}

TariffLines tariffLinesOf(const TariffPlan& plan, const ConfigFile& config, std::size_t start,
                          const std::string& path) {
  // The plan's lines are counted from 1 among the section's lines, 0 where none set a figure.
  const auto fileLine = [&](std::uint32_t position) -> std::size_t {
    const std::size_t index = start + position - 1;
    return position != 0 && index < config.lineNumbers.size() ? config.lineNumbers[index] : 0;
  };
  TariffLines lines;
  lines.file = path;
  lines.unitLine = fileLine(plan.lines.unit);
  for (std::size_t level = 0; level < kLevelCount; ++level) {
    lines.levelLines[level] = fileLine(plan.lines.levels[level]);
  }
  for (std::size_t type = 0; type < kDayTypeCount; ++type) {
    const std::uint32_t position = plan.lines.hours[type];
    if (position == 0) continue;
    lines.hoursLines[type] = fileLine(position);
    const std::string& text = config.lines[start + position - 1];
    lines.hoursTexts[type] = printableText(text.substr(0, text.find_first_of("\r\n")));
  }
  lines.unitPrecision = plan.lines.unitDecimals;
  return lines;
}

std::optional<BillSetting> billSettingOf(const std::optional<BillFile>& bill, const ConfigFile& config,
                                         const std::string& configPath, std::optional<long long> tolerance) {
  if (!bill) return std::nullopt;
  return BillSetting{.bill = &*bill,
                     .tolerance = tolerance.value_or(kDefaultBillTolerance),
                     .config = &config,
                     .configPath = configPath,
                     .claimed = bill->has(BillColumn::number) ? configNumbers(config) : std::vector<std::string>()};
}

namespace {

// The rate of a currency that the euro replaced; none for the euro and any other.
std::optional<EuroRate> legacyRateOf(const std::string& currency) {
  return isEuro(currency) ? std::nullopt : euroRateOf(currency);
}

// Whether two names are the same currency: as written, both the euro, or one currency the euro replaced.
bool sameCurrency(const std::string& a, const std::string& b) {
  if (a == b || (isEuro(a) && isEuro(b))) return true;
  const std::optional<EuroRate> first = legacyRateOf(a);
  const std::optional<EuroRate> second = legacyRateOf(b);
  return first && second && first->code == second->code;
}

// The currency in which the bill is compared, and how the connections' amounts (in the report's
// currency, `plan`'s) are billed in it. A bill is in the currency its provider billed in: the one it
// names, or else the one the tariff's unit line is written in, before any conversion for the report.
void setBillCurrency(const BillFile& bill, const TariffPlan& plan, const TariffLines& lines, int reportPrecision,
                     BillComparison& comparison) {
  const std::string written = plan.conversion ? plan.conversion->from : plan.currency;
  // The report's decimals, where its amounts are the tariff's as written (the most of the month's versions).
  const int writtenPrecision = plan.conversion ? lines.unitPrecision : reportPrecision;
  // The factor from the report's amounts to the amounts of the tariff as written.
  const double toWritten = plan.conversion ? plan.conversion->rate.perEuro : 1.0;
  comparison.currency = written;
  comparison.precision = writtenPrecision;
  comparison.money = {.factor = toWritten, .euroFrom = std::nullopt};
  if (bill.currency.empty()) {
    comparison.unnamedLegacy = legacyRateOf(written);
    comparison.amountColumn = printableText(bill.columnNames[static_cast<std::size_t>(BillColumn::amount)]);
  } else if (!sameCurrency(bill.currency, written)) {
    const std::optional<EuroRate> from = legacyRateOf(written);
    const std::optional<EuroRate> to = legacyRateOf(bill.currency);
    // Amounts of the tariff as written, in euro; a currency that is neither is compared as written.
    if (!from && !isEuro(written)) return;
    const double toEuro = from ? toWritten / from->perEuro : toWritten;
    comparison.currency = to ? bill.currency : std::string(kEuroCode);
    comparison.precision = 2;
    comparison.money = {.factor = to ? toEuro * to->perEuro : toEuro, .euroFrom = to ? std::nullopt : from};
    comparison.priceAsWritten = formatText("%.*f %s", writtenPrecision, plan.unitPrice * toWritten, written.c_str());
    if (!to) {
      comparison.conversion = CurrencyConversion{.from = written, .rate = *from};
      comparison.currencyNote = conversionSentence("Computed amounts", {.from = written, .rate = *from}) +
                                ", each call rounded to the cent as billed";
    } else {
      comparison.currencyNote = concat({"Computed amounts converted to ", bill.currency, " from ", written, " at 1 ",
                                        kEuroCode, from ? concat({" = ", from->rateText, " ", from->code}) : "",
                                        " = ", to->rateText, " ", to->code});
    }
    return;
  }
  if (plan.conversion) {
    comparison.currencyNote =
        concat({"Amounts in ", written, " as billed; ", conversionSentence("the report's", *plan.conversion)});
  }
}

}  // namespace

BillResult compareHostBill(const BillSetting& setting, std::size_t sectionStart, const TariffPlan& plan,
                           const ReportDays& days, const std::vector<LoggedCall>& logged, int reportPrecision) {
  const auto section = std::span<const std::string>(setting.config->lines).subspan(sectionStart);
  std::size_t otherMonths = 0;
  const std::vector<BillCall> calls =
      hostCallsOf(*setting.bill, sectionNumbers(section), setting.claimed, days, otherMonths);
  // The causes speak of the version of the tariff that holds on the month's first day.
  const TariffPlan& inForce = planInForce(plan, days.newYear + days.firstDay);
  const TariffLines lines = tariffLinesOf(inForce, *setting.config, sectionStart, setting.configPath);
  BillComparison comparison;
  comparison.tolerance = setting.tolerance;
  comparison.plan = &inForce;
  comparison.lines = &lines;
  comparison.newYear = days.newYear;
  setBillCurrency(*setting.bill, inForce, lines, reportPrecision, comparison);
  BillResult result = compareBill(calls, logged, comparison);
  result.file = setting.bill->path;
  result.units = setting.bill->has(BillColumn::units);
  result.amount = setting.bill->has(BillColumn::amount);
  result.passedOver = setting.bill->passedOver.size();
  result.otherMonths = otherMonths;
  return result;
}

}  // namespace telmony
