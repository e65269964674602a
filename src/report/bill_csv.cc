/*
 * Turns each entry of a host's bill into one CSV row, and writes nothing for a host without a
 * bill. An entry holds a call of the bill, a logged connection or both; what one side lacks
 * becomes empty fields, so that the rows keep to the columns of kBillCsvColumns.
 */
#include "report/bill_csv.h"

#include <cinttypes>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"
#include "report/csv_output.h"

namespace telmony {

void writeBillRows(Writer& out, const std::string& rowStart, const std::string& rowEnd, const HostResult& result) {
  if (!result.bill) return;
  const int precision = result.bill->precision;
  for (const BillEntry& entry : result.bill->entries) {
    // An entry needs at least one side, as the connection is read unchecked where there is no
    // call. With both, start and seconds are the call's.
    const std::int64_t start = entry.call ? entry.call->start() : entry.logged->start;
    const CivilDate date = civilDate(floorDiv(start, kSecondsPerDay));
    const std::int64_t clock = floorMod(start, kSecondsPerDay);
    // The lone comma stands for two empty fields, units and amount, and keeps the later columns in
    // place where there is no call.
    std::string billed = ",";
    if (entry.call) {
      billed = concat({entry.call->units ? std::to_string(*entry.call->units) : "", ",",
                       entry.call->amount ? formatAmount(*entry.call->amount, precision) : ""});
    }
    std::string computed = ",";
    if (entry.logged) {
      computed = concat({std::to_string(entry.logged->units), ",", formatAmount(entry.logged->amount, precision)});
    }
    out.write(rowStart);
    // No comma follows log_line, so rowEnd must bring its own.
    out.print(",%s,%04lld-%02d-%02d,%02d:%02d:%02d,%" PRId64 ",%s,%s,%s,%s,%s", csvField(billStatusName(entry.status)).c_str(),
              static_cast<long long>(date.year), date.month, date.day, static_cast<int>(clock / 3600),
              static_cast<int>(clock / 60 % 60), static_cast<int>(clock % 60),
              entry.call ? entry.call->seconds : entry.logged->seconds, billed.c_str(), computed.c_str(),
              entry.call ? std::to_string(entry.call->line).c_str() : "",
              entry.logged ? csvNameField(entry.logged->file).c_str() : "",
              entry.logged ? std::to_string(entry.logged->line).c_str() : "");
    out.write(rowEnd);
  }
}

}  // namespace telmony
