#include "io/data_file.h"

#include "base/text.h"
#include "io/file_system.h"

namespace telmony {

std::string dataFileName(std::string_view name, std::string_view extension) {
  std::string file = lowered(name);
  if (file.find(lowered(extension)) == std::string::npos) file += lowered(extension);
  return file;
}

DataFileLookup lookUpDataFile(std::string_view name, std::string_view extension) {
  DataFileLookup lookup;
  // The extension is searched in the name only: the parent prefix can never hold a text that
  // begins with "." and continues with a letter, so the result is the same as for the whole path.
  lookup.name = dataFileName(name, extension);
  for (std::string path : {"../" + lookup.name, lookup.name}) {
    OpenFailure failure;
    lookup.reader = fileSystem().open(path, FileCoding::plain, FileSource::found, &failure);
    if (lookup.reader) {
      lookup.path = std::move(path);
      break;
    }
    if (!failure.absent) lookup.passedOver.push_back({std::move(path), std::move(failure.reason)});
  }
  return lookup;
}

}  // namespace telmony
