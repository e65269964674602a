#include "io/config_file.h"

#include "base/text.h"

namespace telmony {

ConfigFile loadConfigFile(LineReader& file) {
  ConfigFile config;
  std::string line;
  LineNumbering numbering;
  while (file.next(line)) {
    config.lines.push_back(line);
    config.lineNumbers.push_back(numbering.next(line));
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
