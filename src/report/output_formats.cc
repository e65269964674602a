// The formats of --format: a new format is a module beside these and a line in this table.
#include <array>
#include <string>
#include <vector>

#include "base/text.h"
#include "report/check_output.h"
#include "report/csv_output.h"
#include "report/html_output.h"
#include "report/json_output.h"
#include "report/output.h"
#include "report/text_report.h"

namespace telmony {

namespace {

// The parameter hides the class Output of output.h within this template: here it is the format's
// own class. Each instance has the plain signature that the table's function pointer needs.
template <typename Output>
std::unique_ptr<ReportOutput> make(const OutputOptions& options, Writer& out) {
  return std::make_unique<Output>(options, out);
}

template <typename Output>
std::unique_ptr<CheckOutput> makeCheck(Writer& out) {
  return std::make_unique<Output>(out);
}

// An empty message means that no combination is refused, so a format without limits needs no null
// entry.
std::string noRefusal(const OutputOptions&) { return {}; }

// The order counts: the first entry is the default format, and messages list the names in this
// order. The fields are positional, so a new one in OutputFormatEntry has to be filled in the same
// place here.
constexpr std::array kFormats = {
    OutputFormatEntry{"text", "text", "", &make<TextOutput>, &makeCheck<TextCheckOutput>, &noRefusal, false},
    OutputFormatEntry{"csv", "CSV", "", &make<CsvOutput>, nullptr, &CsvOutput::refusal, true},
    OutputFormatEntry{"json", "JSON", "", &make<JsonOutput>, &makeCheck<JsonCheckOutput>, &noRefusal, true},
    OutputFormatEntry{"html", "HTML", " (a web page with charts)", &make<HtmlOutput>, nullptr, &noRefusal, true},
};

}  // namespace

std::span<const OutputFormatEntry> outputFormats() { return kFormats; }

const OutputFormatEntry& defaultOutputFormat() { return kFormats.front(); }

// The match is exact, case included: "csv" is found, "CSV" is not. The pointer leads into the
// constant table and stays valid for the whole run.
const OutputFormatEntry* findOutputFormat(std::string_view name) {
  for (const OutputFormatEntry& entry : kFormats) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

std::string outputFormatNames() {
  std::vector<std::string> names;
  for (const OutputFormatEntry& entry : kFormats) names.push_back(concat({"'", entry.name, "'"}));
  return listText(names, " and ");
}

std::string checkFormatTitles() {
  std::vector<std::string> titles;
  for (const OutputFormatEntry& entry : kFormats) {
    // The csv and html entries have a null makeCheck, which leaves "text or JSON".
    if (entry.makeCheck != nullptr) titles.emplace_back(entry.title);
  }
  return listText(titles, " or ");
}

}  // namespace telmony
