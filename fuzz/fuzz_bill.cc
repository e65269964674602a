// The provider's itemised bill of --bill: any bytes read as a bill, and the calls read compared
// with connections that are those calls themselves, which must then all agree.
#include <cstdint>
#include <string>
#include <vector>

#include "accounting/bill_match.h"
#include "fuzz_support.h"
#include "io/bill_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  BillFile bill;
  bill.path = "bill.csv";
  std::string error;
  if (!readBill(fuzz::textView(data, size), bill, error)) {
    // A refused bill must say why and leave no calls behind, not even those read before the fault.
    FUZZ_REQUIRE(!error.empty() && bill.calls.empty());
    return 0;
  }
  FUZZ_REQUIRE(bill.has(BillColumn::date) && bill.has(BillColumn::start) && bill.has(BillColumn::length));
  FUZZ_REQUIRE(bill.has(BillColumn::units) || bill.has(BillColumn::amount));
  FUZZ_REQUIRE(bill.passedOver.size() == bill.passedOverTexts.size());
  std::size_t line = 0;
  std::vector<LoggedCall> logged;
  for (const BillCall& call : bill.calls) {
    // Starting from 0, this makes line numbers begin at 1 and strictly rise, so no two calls share
    // a line.
    FUZZ_REQUIRE(call.line > line && call.line != bill.headerLine);
    line = call.line;
    // The start is a second of the day, 86399 at most; a call of zero length is allowed.
    FUZZ_REQUIRE(call.startSecond >= 0 && call.startSecond < 86400 && call.seconds >= 0);
    FUZZ_REQUIRE(call.units.has_value() == bill.has(BillColumn::units));
    FUZZ_REQUIRE(call.amount.has_value() == bill.has(BillColumn::amount));
    LoggedCall same;
    same.line = call.line;
    same.start = call.start();
    same.seconds = call.seconds;
    // The fallbacks apply only when the bill lacks that column, as the two checks above ensure.
    same.units = call.units.value_or(0);
    same.amount = call.amount.value_or(0.0);
    logged.push_back(same);
  }
  const BillResult result = compareBill(bill.calls, logged, BillComparison{});
  // Each call has its twin, so a pair makes one entry and neither side leaves an extra one, even
  // among duplicate calls.
  FUZZ_REQUIRE(result.entries.size() == bill.calls.size());
  FUZZ_REQUIRE(result.agrees());
  FUZZ_REQUIRE(!result.clockOffset);
  return 0;
}
