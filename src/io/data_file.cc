#include "io/data_file.h"

#include "base/text.h"

namespace telmony {

DataFileLookup lookUpDataFile(std::string_view name, std::string_view extension) {
  DataFileLookup lookup;
  // The extension is searched in the name only: the parent prefix can never hold a text that
  // begins with "." and continues with a letter, so the result is the same as for the whole path.
  lookup.name = lowered(name);
  if (lookup.name.find(lowered(extension)) == std::string::npos) lookup.name += lowered(extension);
  for (std::string path : {"../" + lookup.name, lookup.name}) {
    lookup.reader = LineReader::open(path);
    if (lookup.reader) {
      lookup.path = std::move(path);
      break;
    }
  }
  return lookup;
}

}  // namespace telmony
