// Where the data files are looked for: the parent directory first, then the current one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/line_reader.h"

namespace telmony {

// A file that the lookup found but could not read, or would not: it went on to the next place.
struct PassedOver {
  std::string path;
  // As LineReader::open words it: the system's reason ("Permission denied", "Is a directory"), or
  // the kind of a file that is no regular file ("Is a FIFO", "Is a socket", "Is a device").
  std::string reason;
};

struct DataFileLookup {
  std::string name;                  // the lowered name looked for, extension included
  std::optional<LineReader> reader;  // the file found, open; nothing when neither place holds it
  std::string path;                  // where it was found: "../" + name or name
  std::vector<PassedOver> passedOver = {};  // the files there that could not be read, in lookup order
  std::string refusal = {};  // why the name was not looked for at all; empty when it was
};

// A file a run read, or looked for: what a document lists under "files".
struct UsedFile {
  // The configuration or a host's log; the file of --tariffs; the bill of --bill.
  enum class Role { hostFile, tariffs, bill };
  std::string host;  // empty for the configuration file and the file of --tariffs
  std::string path;  // as opened, or as looked for when not read
  bool read = false;
  Role role = Role::hostFile;
  // Why a file was not read, as the message that skips its host words it: "<..\home.log> or
  // <home.log> not found", "<home.log.1> cannot be read: Permission denied".
  std::string notRead = {};
};

// The name of a data file: lowered, with the extension appended unless the lowered extension already
// occurs in it.
std::string dataFileName(std::string_view name, std::string_view extension);

// Looks for "../name" and then "name", lowered, with the extension appended unless the lowered
// extension already occurs in the name. A file in either place that cannot be read, or that is no
// regular file (a directory, a FIFO, a device), is passed over and listed in `passedOver`.
DataFileLookup lookUpDataFile(std::string_view name, std::string_view extension);

}  // namespace telmony
