// Where the data files are looked for: the parent directory first, then the current one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "io/line_reader.h"

namespace telmony {

struct DataFileLookup {
  std::string name;                  // the lowered name looked for, extension included
  std::optional<LineReader> reader;  // the file found, open; nothing when neither place holds it
  std::string path;                  // where it was found: "../" + name or name
};

// The name of a data file: lowered, with the extension appended unless the lowered extension already
// occurs in it.
std::string dataFileName(std::string_view name, std::string_view extension);

// Looks for "../name" and then "name", lowered, with the extension appended unless the lowered
// extension already occurs in the name. A directory in either place is passed over.
DataFileLookup lookUpDataFile(std::string_view name, std::string_view extension);

}  // namespace telmony
