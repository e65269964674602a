#include "run/data_file.h"

#include <unistd.h>

#include <utility>

namespace telmony {

// Placeholder until the line reader lands.
DataFile::DataFile(DataFile&& other) noexcept { *this = std::move(other); }
DataFile& DataFile::operator=(DataFile&& other) noexcept {
  std::swap(descriptor, other.descriptor);
  buffer.swap(other.buffer);
  begin = other.begin;
  end = other.end;
  endOfFile = other.endOfFile;
  return *this;
}
DataFile::~DataFile() {
  if (descriptor >= 0) ::close(descriptor);
}
std::optional<DataFile> openDataFile(std::string_view, std::string_view, std::string_view) { return std::nullopt; }
bool readLine(DataFile&, std::string&) { return false; }
bool closeDataFile(DataFile&) { return true; }
ConfigFile loadConfigFile(DataFile&) { return {}; }
std::string sectionNameOf(std::string_view) { return {}; }
std::optional<std::size_t> findHostSection(const ConfigFile&, std::string_view) { return std::nullopt; }

}  // namespace telmony
