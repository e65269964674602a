// A whole run in a fresh directory tree. The input is a flag byte, then parts separated by lines
// "%%": the host argument, the month argument, the log's file name, the configuration file, the
// log and standard input. The flags choose where the files lie, whether they are directories,
// and which arguments are given.
//
// Flag bits: 0 configuration in the parent directory (else the working directory), 1 log in the
// parent directory, 2 month argument given, 3 a third argument given, 4 configuration is a
// directory, 5 log is a directory, 6 no host argument.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "run/run.h"

namespace telmony::fuzz {
namespace {

struct Tree {
  std::string parent;
  std::string cwd;
};

const Tree& tree() {
  static const Tree directories = [] {
    char pattern[] = "/tmp/telmony-fuzz-run-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    Tree made{std::string(pattern) + "/parent", std::string(pattern) + "/parent/cwd"};
    if (::mkdir(made.parent.c_str(), 0700) != 0 || ::mkdir(made.cwd.c_str(), 0700) != 0) std::abort();
    return made;
  }();
  return directories;
}

std::vector<std::string_view> partsOf(std::string_view text) {
  static constexpr std::string_view kSeparator = "\n%%\n";
  std::vector<std::string_view> parts;
  while (parts.size() < 5) {
    const std::size_t at = text.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.push_back(text.substr(0, at));
    text.remove_prefix(at + kSeparator.size());
  }
  parts.push_back(text);
  parts.resize(6);
  return parts;
}

// An argument of the command line ends at its first NUL byte.
std::string argumentOf(std::string_view part) { return std::string(part.substr(0, part.find('\0'))); }

// One file name in one directory.
std::string fileNameOf(std::string_view part) {
  std::string name(part.substr(0, 200));
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (name.empty() || name == "." || name == "..") name = "default.log";
  if (name == "cwd") name = "cwd.log";
  return name;
}

struct Entry {
  std::string path;
  bool directory = false;
  off_t size = 0;
};

void place(Entry& entry, std::string_view content) {
  if (entry.directory) {
    FUZZ_REQUIRE(::mkdir(entry.path.c_str(), 0700) == 0);
    return;
  }
  const int descriptor = ::open(entry.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_REQUIRE(descriptor >= 0);
  std::string_view rest = content;
  while (!rest.empty()) {
    const ssize_t written = ::write(descriptor, rest.data(), rest.size());
    FUZZ_REQUIRE(written > 0);
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(descriptor);
  entry.size = static_cast<off_t>(content.size());
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(directory.c_str());
  FUZZ_REQUIRE(listing != nullptr);
  while (const dirent* item = ::readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The run may read the tree but never create, remove or change anything in it.
void requireTreeUnchanged(const std::vector<Entry>& entries) {
  std::vector<std::string> expectedParent{"cwd"};
  std::vector<std::string> expectedCwd;
  for (const Entry& entry : entries) {
    const bool inParent = entry.path.rfind('/') == tree().parent.size();
    (inParent ? expectedParent : expectedCwd).push_back(nameOf(entry.path));
    struct stat status {};
    FUZZ_REQUIRE(::stat(entry.path.c_str(), &status) == 0);
    FUZZ_REQUIRE(S_ISDIR(status.st_mode) == entry.directory);
    if (!entry.directory) FUZZ_REQUIRE(status.st_size == entry.size);
  }
  std::sort(expectedParent.begin(), expectedParent.end());
  std::sort(expectedCwd.begin(), expectedCwd.end());
  FUZZ_REQUIRE(namesIn(tree().parent) == expectedParent);
  FUZZ_REQUIRE(namesIn(tree().cwd) == expectedCwd);
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::vector<std::string_view> parts = partsOf(textView(data + 1, size - 1));

  std::vector<Entry> entries;
  entries.push_back({((flags & 1) ? tree().parent : tree().cwd) + "/telmony.cfg", (flags & 16) != 0});
  const Entry log{((flags & 2) ? tree().parent : tree().cwd) + "/" + fileNameOf(parts[2]), (flags & 32) != 0};
  if (log.path != entries[0].path) entries.push_back(log);
  place(entries[0], parts[3]);
  if (entries.size() > 1) place(entries[1], parts[4]);

  const std::string host = argumentOf(parts[0]);
  const std::string month = argumentOf(parts[1]);
  std::vector<const char*> argv{"telmony"};
  if (!(flags & 64)) {
    argv.push_back(host.c_str());
    if (flags & 4) argv.push_back(month.c_str());
    if ((flags & 4) && (flags & 8)) argv.push_back("extra");
  }
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);

  std::FILE* input = std::tmpfile();
  FUZZ_REQUIRE(input != nullptr);
  if (!parts[5].empty()) std::fwrite(parts[5].data(), 1, parts[5].size(), input);
  std::rewind(input);

  char previous[PATH_MAX];
  FUZZ_REQUIRE(::getcwd(previous, sizeof previous) != nullptr);
  FUZZ_REQUIRE(::chdir(tree().cwd.c_str()) == 0);
  int status = -1;
  {
    QuietOutput quiet;
    status = runTelmony(argc, argv.data(), input);
  }
  FUZZ_REQUIRE(::chdir(previous) == 0);
  std::fclose(input);

  FUZZ_REQUIRE(status == 0 || status == 1 || status == 2);
  requireTreeUnchanged(entries);
  for (const Entry& entry : entries) {
    if (entry.directory) {
      ::rmdir(entry.path.c_str());
    } else {
      ::unlink(entry.path.c_str());
    }
  }
  return 0;
}
