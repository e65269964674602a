/*
 * Turns what the reading of a bill recorded as passed over into findings: repeated columns first,
 * each placed at the header line, then the lines in their recorded order.
 */
#include "check/bill_check.h"

#include "base/format.h"
#include "base/text.h"

namespace telmony {

DiagnosticList checkBillFile(const BillFile& bill) {
  DiagnosticList findings;
  for (const auto& [name, column] : bill.repeatedColumns) {
    findings.push_back(findingOf(
        DiagnosticKind::billColumnPassedOver, bill.path, bill.headerLine, "",
        formatText("the column '%s' is passed over: '%s' before it is read as %s", name.c_str(),
                   bill.columnNames[static_cast<std::size_t>(column)].c_str(),
                   std::string(billColumnTitle(column)).c_str())));
  }
  // The two vectors run in parallel: passedOverTexts needs an entry for each line number in
  // passedOver.
  for (std::size_t i = 0; i < bill.passedOver.size(); ++i) {
    const bool beforeHeader = bill.passedOver[i] < bill.headerLine;
    findings.push_back(findingOf(
        DiagnosticKind::billLinePassedOver, bill.path, bill.passedOver[i], "",
        formatText("'%s' is passed over: %s", bill.passedOverTexts[i].c_str(),
                   beforeHeader ? "it stands above the header"
                                : "it is no call (a call has a date, a start, a length and its units or amount "
                                  "as numbers)")));
  }
  return findings;
}

}  // namespace telmony
