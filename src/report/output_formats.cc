// The formats of --format: a new format is a module beside these and a line in this table.
#include <array>

#include "report/csv_output.h"
#include "report/html_output.h"
#include "report/json_output.h"
#include "report/output.h"
#include "report/text_report.h"

namespace telmony {

namespace {

template <typename Output>
std::unique_ptr<ReportOutput> make(const OutputOptions& options, Writer& out) {
  return std::make_unique<Output>(options, out);
}

std::string noRefusal(const OutputOptions&) { return {}; }

constexpr std::array kFormats = {
    OutputFormatEntry{"text", &make<TextOutput>, &noRefusal, false},
    OutputFormatEntry{"csv", &make<CsvOutput>, &CsvOutput::refusal, true},
    OutputFormatEntry{"json", &make<JsonOutput>, &noRefusal, true},
    OutputFormatEntry{"html", &make<HtmlOutput>, &noRefusal, true},
};

}  // namespace

std::span<const OutputFormatEntry> outputFormats() { return kFormats; }

const OutputFormatEntry* findOutputFormat(std::string_view name) {
  for (const OutputFormatEntry& entry : kFormats) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace telmony
