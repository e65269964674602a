#include "io/config_file.h"

#include "base/text.h"

namespace telmony {

namespace {

// A delivered line that nothing reads: what comes before the first header, and within a section an
// empty line and a remark (a line that begins with ";" or "#"), which neither the report nor the
// check looks at. Every other line is kept, the comments of other kinds included, as the check
// names those.
bool isPassedOver(std::string_view line, bool inSection) {
  if (line.empty() || line[0] == '[') return false;
  return !inSection || line[0] == '\n' || line[0] == ';' || line[0] == '#';
}

// What a kept line costs: its text and its place in the lists.
constexpr std::size_t kLineCost = sizeof(std::string) + sizeof(std::size_t);

}  // namespace

ConfigFile loadConfigFile(LineReader& file) {
  ConfigFile config;
  std::string spill;
  std::string_view line;
  LineNumbering numbering;
  bool inSection = false;
  std::size_t kept = 0;
  while (file.next(spill, line)) {
    const std::size_t number = numbering.next(line);
    if (isPassedOver(line, inSection)) continue;
    inSection = true;
    kept += line.size() + kLineCost;
    if (kept > kConfigMemoryLimit) {
      file.stop(concat({"its sections hold more than ", std::to_string(kConfigMemoryLimit >> 20),
                        " MiB of lines, more than any tariff needs"}));
      return {};
    }
    config.lines.emplace_back(line);
    config.lineNumbers.push_back(number);
  }
  for (std::size_t i = 0; i < config.lines.size(); ++i) {
    const std::string& text = config.lines[i];
    if (text.empty() || text[0] != '[') continue;
    std::size_t bracket = text.find(']', 1);
    // Without a "]" the line can begin with no "[" + name + "]" at all.
    if (bracket == std::string::npos) continue;
    config.headerIndex[lowered(std::string_view(text).substr(1, bracket - 1))].push_back(i);
    if (bracket + 1 < text.size() && text[bracket + 1] != '\n') config.trailedHeaders.push_back(i);
  }
  return config;
}

std::string sectionNameOf(std::string_view headerLine) {
  std::string text = lowered(headerLine);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (!text.empty()) text.pop_back();
  // A header of "[" alone, with or without its "]", names the empty section.
  if (text.empty()) return {};
  return text.substr(1);
}

std::optional<std::size_t> findHostSection(const ConfigFile& config, std::string_view hostName) {
  const std::string header = concat({"[", lowered(hostName), "]"});
  // A line that begins with the header has its first "]" where the host's first "]" is, so
  // its index key is the host name up to that "]"; only those lines need the full comparison.
  const std::size_t bracket = header.find(']', 1);
  auto entry = config.headerIndex.find(header.substr(1, bracket - 1));
  if (entry != config.headerIndex.end()) {
    for (std::size_t index : entry->second) {
      const std::string& text = config.lines[index];
      if (text.size() < header.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < header.size() && same; ++i) same = lowerAscii(text[i]) == header[i];
      if (same) return index + 1;
    }
  }
  return std::nullopt;
}

}  // namespace telmony
