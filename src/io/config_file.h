// The configuration file, read once and kept: its lines and where each section begins.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/line_reader.h"

namespace telmony {

// The most memory that the kept lines of a configuration may take; a file past it is refused.
inline constexpr std::size_t kConfigMemoryLimit = std::size_t{64} << 20;

struct ConfigFile {
  // The delivered lines that the sections are read from, in file order, line end kept: every header
  // and every line of a section but its empty lines and its remarks (";", "#"). What comes before the
  // first header is read by nothing and not kept.
  std::vector<std::string> lines;
  // The line of the file, from 1, that each delivered line begins; pieces of a long line share it.
  std::vector<std::size_t> lineNumbers;
  // Header lines by their lowered text between the leading "[" and the first "]", in file
  // order, so that finding a section does not rescan the file.
  std::unordered_map<std::string, std::vector<std::size_t>> headerIndex;
  // For the check mode: header lines with text behind their first "]", which the name keeps.
  std::vector<std::size_t> trailedHeaders;
};

// Reads every line of the file and keeps those of the sections; the file stays open. Where they would
// take more than kConfigMemoryLimit, the reading is stopped with the reason (LineReader::stop) and
// nothing is kept.
ConfigFile loadConfigFile(LineReader& file);

// The section name of a header line: lowered, line end and last character removed, after "[".
std::string sectionNameOf(std::string_view headerLine);

// The index of the first line of the host's section (just after the first header line that,
// lowered, begins with "[" + host + "]"), or nothing when no header begins so.
std::optional<std::size_t> findHostSection(const ConfigFile& config, std::string_view hostName);

}  // namespace telmony
