// The texts that the tables of formats make, for the tests that expect them: an end-to-end case's
// expected output holds @KEY@ in their place (tests/e2e_run.sh), and the completion's test asks for
// the names. Prints the text of KEY alone.
//   telmony_format_names KEY
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/text.h"
#include "check/log_formats.h"
#include "report/output.h"
#include "run/usage.h"

namespace {

using namespace telmony;

// The names of a table, one a line.
template <typename Entry>
std::string namesOf(std::span<const Entry> table) {
  std::string names;
  for (const Entry& entry : table) names += concat({entry.name, "\n"});
  return names;
}

std::optional<std::string> textOf(std::string_view key) {
  if (key == "OUTPUT_FORMATS") return outputFormatNames();
  if (key == "LOG_FORMATS") return logFormatNames();
  if (key == "CHECK_FORMATS") return checkFormatTitles();
  if (key == "FORMAT_HELP") return outputFormatsHelp(outputFormats());
  if (key == "LOG_FORMAT_HELP") return logFormatsHelp(logFormats());
  if (key == "OUTPUT_FORMAT_NAMES") return namesOf(outputFormats());
  if (key == "LOG_FORMAT_NAMES") return namesOf(logFormats());
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<std::string> text = argc == 2 ? textOf(argv[1]) : std::nullopt;
  if (!text) {
    std::fputs("usage: telmony_format_names OUTPUT_FORMATS|LOG_FORMATS|CHECK_FORMATS|FORMAT_HELP|"
               "LOG_FORMAT_HELP|OUTPUT_FORMAT_NAMES|LOG_FORMAT_NAMES\n",
               stderr);
    return 2;
  }
  std::fwrite(text->data(), 1, text->size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
