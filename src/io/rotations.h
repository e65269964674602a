// The rotations of a log that lie beside it, named as log rotation names them: numbered
// ("home.log.1", "home.log.2.gz") and dated ("home.log-19980501", "home.log-19980601.gz").
// Rotations compressed by another program (".bz2", ".xz", ".zst") are found too, so that they are
// never passed over in silence, but they are not read.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "io/data_file.h"
#include "io/line_reader.h"

namespace telmony {

struct Rotation {
  std::string name;  // the file's name
  std::string path;  // the directory's prefix and the name
  FileCoding coding = FileCoding::plain;
  // The program that compressed it, where that is one whose files are not read ("xz"); else empty.
  std::string unreadCompression;
};

// True when `name` is a rotation of the log named `logName`.
bool isRotationName(std::string_view name, std::string_view logName);

// Orders two rotation names of the same log, the older first: numbered ones from the highest
// number down, then dated ones from the earliest date on; of the same number or date, the
// compressed one first.
bool rotatedBefore(std::string_view left, std::string_view right, std::string_view logName);

// Finds the rotations of logs. Each directory is listed once, the first time it is asked about, so
// that a run over many hosts whose logs share a directory does not list it once per host.
class RotationFinder {
 public:
  // The rotations of `logName` in the directory of the prefix `directory` ("../", "" or "dir/"),
  // the older first. Folders, FIFOs, sockets and devices are passed over, as where the log itself
  // is looked for; files that cannot be read are listed.
  std::vector<Rotation> find(const std::string& directory, const std::string& logName);

  // The files named as rotations of `logName` that find() passes over, with the reason.
  std::vector<PassedOver> passedOver(const std::string& directory, const std::string& logName);

 private:
  // The names in the directory that end as a rotation's name does, listed on the first call.
  const std::vector<std::string>& namesIn(const std::string& directory);

  // Per directory prefix, the names in it that end as a rotation's name does, sorted.
  std::map<std::string, std::vector<std::string>> listed_;
};

// The directory prefix of a path: "../" of "../home.log", "" of "home.log".
std::string directoryOf(const std::string& path);

}  // namespace telmony
