// Data files (the configuration file and the host logs): lookup, line input and sections.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace telmony {

// Bytes fetched from the file per read; a host log of a gigabyte costs a few thousand reads.
inline constexpr std::size_t kReadBufferSize = std::size_t{1} << 17;

// An open data file, read as bytes; the reader applies the text-mode rules itself (a CR directly
// before a LF is dropped, a 0x1A that is the file's very last byte is no text).
struct DataFile {
  int descriptor = -1;
  std::unique_ptr<char[]> buffer;  // left uninitialised: only bytes read are looked at
  std::size_t capacity = 0;
  std::size_t begin = 0;  // next unread byte in buffer
  std::size_t end = 0;    // end of the valid bytes in buffer
  bool endOfFile = false; // no read will deliver more bytes
  // Bytes from begin up to here hold no CR, 0x1A or NUL (nothing is known once begin passes it).
  std::size_t plainEnd = 0;

  DataFile() = default;
  DataFile(DataFile&& other) noexcept;
  DataFile& operator=(DataFile&& other) noexcept;
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  ~DataFile();
};

// Opens "../name" or else "name", lowered, with the extension appended unless the lowered
// extension already occurs in the name. Prints the not-found message when neither opens.
std::optional<DataFile> openDataFile(std::string_view name, std::string_view label, std::string_view extension);

// The size of every line buffer: a delivered line holds at most 1023 characters.
inline constexpr std::size_t kLineBufferSize = 1024;

// Delivers the next line into `line`: up to and including the next line feed, at most 1023
// characters, cut at the first NUL byte ("." when that leaves nothing). False at the end, with
// `line` left as it was. A read failure counts as the end of the file.
bool readLine(DataFile& file, std::string& line);

// The same line as a view: into the file's buffer where the line lies there whole, otherwise
// into `spill`. The view is valid until the next read from the file or change of `spill`.
bool readLine(DataFile& file, std::string& spill, std::string_view& line);

// Closes the file; false when the close fails.
bool closeDataFile(DataFile& file);

// The configuration file, read once: every delivered line in file order.
struct ConfigFile {
  std::vector<std::string> lines;
  // Header lines by their lowered text between the leading "[" and the first "]", in file
  // order, so that finding a section does not rescan the file.
  std::unordered_map<std::string, std::vector<std::size_t>> headerIndex;
};

// Reads every line of the file; the file stays open.
ConfigFile loadConfigFile(DataFile& file);

// The section name of a header line: lowered, line end and last character removed, after "[".
std::string sectionNameOf(std::string_view headerLine);

// The index of the first line of the host's section (just after the first header line that,
// lowered, begins with "[" + host + "]"), or nothing after the not-found message.
std::optional<std::size_t> findHostSection(const ConfigFile& config, std::string_view hostName);

}  // namespace telmony
