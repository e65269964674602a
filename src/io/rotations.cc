#include "io/rotations.h"

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "io/file_system.h"

namespace telmony {

namespace {

// The suffixes of the compressions that log rotation may be set to use, with their programs; the
// reader decompresses gzip alone.
struct Compression {
  std::string_view suffix;
  std::string_view program;
};
constexpr Compression kGzip = {".gz", "gzip"};
constexpr Compression kCompressions[] = {kGzip, {".bz2", "bzip2"}, {".xz", "xz"}, {".zst", "zstd"}};
// A date as log rotation writes it by default has 8 digits (19980501); hourly ones have more.
constexpr std::size_t kFewestDateDigits = 8;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What follows the log's name, without the suffix of a compressed rotation.
struct RotationSuffix {
  bool dated = false;
  std::string_view key;  // the number or the date
  bool compressed = false;
};

// The compression that `name` ends with the suffix of, or null.
const Compression* compressionOf(std::string_view name) {
  for (const Compression& compression : kCompressions) {
    if (name.ends_with(compression.suffix)) return &compression;
  }
  return nullptr;
}

bool isNumber(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit) && (text.size() == 1 || text[0] != '0');
}

// A date of digits, with "-" or "_" between them as a date format may place them.
bool isDate(std::string_view text) {
  if (text.empty() || !isDigit(text.front()) || !isDigit(text.back())) return false;
  std::size_t digits = 0;
  for (const char c : text) {
    if (isDigit(c)) {
      ++digits;
    } else if (c != '-' && c != '_') {
      return false;
    }
  }
  return digits >= kFewestDateDigits;
}

bool suffixOf(std::string_view name, std::string_view logName, RotationSuffix& suffix) {
  if (name.size() <= logName.size() + 1 || !name.starts_with(logName)) return false;
  std::string_view rest = name.substr(logName.size());
  const Compression* compression = compressionOf(rest);
  suffix.compressed = compression != nullptr;
  if (compression != nullptr) rest.remove_suffix(compression->suffix.size());
  if (rest.size() < 2) return false;
  suffix.dated = rest[0] == '-';
  suffix.key = rest.substr(1);
  if (rest[0] == '.') return isNumber(suffix.key);
  return suffix.dated && isDate(suffix.key);
}

// A folder, a FIFO, a socket or a device: passed over, as the log itself is where it is looked for.
bool isNoRegularFile(const std::string& path) {
  const std::optional<FileStatus> status = fileSystem().status(path);
  return status && status->kind != FileKind::regular;
}

}  // namespace

bool isRotationName(std::string_view name, std::string_view logName) {
  RotationSuffix suffix;
  return suffixOf(name, logName, suffix);
}

bool rotatedBefore(std::string_view left, std::string_view right, std::string_view logName) {
  RotationSuffix a;
  RotationSuffix b;
  suffixOf(left, logName, a);
  suffixOf(right, logName, b);
  if (a.dated != b.dated) return !a.dated;
  // Numbers without leading zeros, and dates of one format, compare by length, then as text.
  const auto order = [](const RotationSuffix& s) { return std::make_tuple(s.key.size(), s.key); };
  if (a.key != b.key) return a.dated ? order(a) < order(b) : order(b) < order(a);
  return a.compressed && !b.compressed;
}

namespace {

// True when the name is some name followed by a rotation's suffix.
bool endsAsRotation(const std::string& name) {
  for (std::size_t at = name.find_first_of(".-"); at != std::string::npos; at = name.find_first_of(".-", at + 1)) {
    if (isRotationName(name, name.substr(0, at))) return true;
  }
  return false;
}

}  // namespace

const std::vector<std::string>& RotationFinder::namesIn(const std::string& directory) {
  auto [listing, fresh] = listed_.try_emplace(directory);
  std::vector<std::string>& names = listing->second;
  if (fresh) {
    // The names as the directory gives them, without a path made for each: a directory of many
    // logs is listed once per run, and every entry that is no rotation is passed over cheaply.
    // A directory that cannot be listed holds no rotations.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(directory.empty() ? "." : directory.c_str()), &::closedir);
    while (dir) {
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) break;
      std::string name(entry->d_name);
      if (endsAsRotation(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
  }
  return names;
}

std::vector<PassedOver> RotationFinder::passedOver(const std::string& directory, const std::string& logName) {
  const std::vector<std::string>& names = namesIn(directory);
  std::vector<PassedOver> files;
  for (auto at = std::lower_bound(names.begin(), names.end(), logName); at != names.end() && at->starts_with(logName);
       ++at) {
    std::string path = directory + *at;
    if (!isRotationName(*at, logName) || !isNoRegularFile(path)) continue;
    // Opened as a lookup opens it, which says why without waiting for a FIFO.
    OpenFailure failure;
    if (fileSystem().open(path, FileCoding::plain, FileSource::found, &failure)) continue;
    files.push_back({std::move(path), std::move(failure.reason)});
  }
  return files;
}

std::vector<Rotation> RotationFinder::find(const std::string& directory, const std::string& logName) {
  const std::vector<std::string>& names = namesIn(directory);
  std::vector<Rotation> rotations;
  for (auto at = std::lower_bound(names.begin(), names.end(), logName); at != names.end() && at->starts_with(logName);
       ++at) {
    if (!isRotationName(*at, logName)) continue;
    std::string path = directory + *at;
    if (isNoRegularFile(path)) continue;
    const Compression* compression = compressionOf(*at);
    const bool gzip = compression != nullptr && compression->suffix == kGzip.suffix;
    rotations.push_back({*at, std::move(path), gzip ? FileCoding::gzip : FileCoding::plain,
                         compression != nullptr && !gzip ? std::string(compression->program) : std::string()});
  }
  std::sort(rotations.begin(), rotations.end(), [&](const Rotation& left, const Rotation& right) {
    return rotatedBefore(left.name, right.name, logName);
  });
  return rotations;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace telmony
