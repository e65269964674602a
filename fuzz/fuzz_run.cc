// A whole run in a fresh directory tree. The input is a flag byte, an option byte, then parts
// separated by lines "%%": the host argument, the month argument, the log's file name, the
// configuration file, the log and standard input. The flags choose where the files lie, whether
// they are directories, and which arguments are given; the option byte chooses the options.
//
// Flag bits: 0 configuration in the parent directory (else the working directory), 1 log in the
// parent directory, 2 month argument given, 3 a third argument given, 4 configuration is a
// directory, 5 log is a directory, 6 no host argument, 7 the files are others: with it, the
// configuration of bit 4 is a FIFO that nobody writes and the log of bit 5 a symbolic link to one,
// and a file of neither bit is a symbolic link to a regular file outside the tree.
//
// Option bits: 0-1 the format (none, "--format=text", "--format=csv", "--format json"),
// 2 --connections, 3 --daily, 4 --config naming the configuration file, 5 --log-dir naming the
// log's directory, 6 the options after the arguments (else before), 7 "--" before the arguments.
//
// Standard output is captured. Whatever the input, the status is 0, 1 or 2, and no FIFO is waited
// for; a refused command
// line prints nothing on it; and a CSV or JSON document is the document alone: JSON that parses,
// or CSV whose records all have the fields of its header. A run that fails before the document
// begins prints nothing. A line with digits that gives no connection, added to the end of a log,
// changes at most the error stream (where a note may name it): a text or CSV report of the same
// command prints the same and ends with the same status.
//
// The host and month parts may be option words themselves; the laws are then those of the command
// line as parsed: "-o NAME" writes NAME in the working directory (its document is checked there),
// --record appends to the tree, --check lists the added line and --strict fails on its note. A
// command line that would write outside the tree is not run.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "io/output_file.h"
#include "run/options.h"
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

// What a file of the tree is: a regular file, a directory, a FIFO, or a symbolic link to a regular
// file or to a FIFO outside the tree.
enum class Kind { regular, directory, fifo, linkToFile, linkToFifo };

struct Entry {
  std::string path;
  Kind kind = Kind::regular;
  off_t size = 0;
  bool directory() const { return kind == Kind::directory; }
  bool link() const { return kind == Kind::linkToFile || kind == Kind::linkToFifo; }
  bool fifo() const { return kind == Kind::fifo || kind == Kind::linkToFifo; }
  // Where a link points: beside the tree's parent directory, named after the link's place.
  std::string target() const {
    const bool inParent = path.rfind('/') == tree().parent.size();
    return tree().parent + (inParent ? "/../outside-parent-" : "/../outside-cwd-") + path.substr(path.rfind('/') + 1);
  }
};

// The kind of a file that the flags ask for: `special` is its own bit (4 or 5), `others` bit 7.
Kind kindOf(bool special, bool others, Kind otherSpecial) {
  if (!others) return special ? Kind::directory : Kind::regular;
  return special ? otherSpecial : Kind::linkToFile;
}

void place(Entry& entry, std::string_view content) {
  switch (entry.kind) {
    case Kind::directory: FUZZ_REQUIRE(::mkdir(entry.path.c_str(), 0700) == 0); return;
    case Kind::fifo: FUZZ_REQUIRE(::mkfifo(entry.path.c_str(), 0600) == 0); return;
    case Kind::linkToFifo:
      FUZZ_REQUIRE(::mkfifo(entry.target().c_str(), 0600) == 0);
      FUZZ_REQUIRE(::symlink(entry.target().c_str(), entry.path.c_str()) == 0);
      return;
    case Kind::linkToFile:
      writeFile(entry.target(), content);
      if (::symlink(entry.target().c_str(), entry.path.c_str()) != 0) FUZZ_REQUIRE(errno == EEXIST);
      break;
    case Kind::regular: writeFile(entry.path, content); break;
  }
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

// What the command line, as parsed, asks of the tree and of a line added to the log.
struct Mode {
  bool parsed = false;
  bool runs = true;            // false where the run would write outside the tree
  std::string written;         // -o: the name of the file it writes in the working directory
  bool changesTree = false;    // --record appends to a log of the tree (or makes one)
  bool showsAddedLine = false;  // --check lists the added line; --strict fails on its note
  Options options;
};

Mode modeOf(const std::vector<const char*>& argv) {
  Mode mode;
  std::string error;
  mode.parsed = parseOptions(static_cast<int>(argv.size()) - 1, argv.data(), mode.options, error);
  if (!mode.parsed) return mode;
  const Options& options = mode.options;
  if (options.outputFile && !namesStandardOutput(*options.outputFile)) {
    const std::string& name = *options.outputFile;
    mode.runs = !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
    mode.written = name;
  }
  mode.changesTree = options.recordSeconds.has_value();
  mode.showsAddedLine = options.check || options.strict;
  return mode;
}

// The run may read the tree but never create, remove or change anything in it, but for the file
// that -o names in the working directory.
void requireTreeUnchanged(const std::vector<Entry>& entries, const std::string& written) {
  std::vector<std::string> expectedParent{"cwd"};
  std::vector<std::string> expectedCwd;
  for (const Entry& entry : entries) {
    const bool inParent = entry.path.rfind('/') == tree().parent.size();
    (inParent ? expectedParent : expectedCwd).push_back(nameOf(entry.path));
    struct stat status {};
    FUZZ_REQUIRE(::stat(entry.path.c_str(), &status) == 0);
    if (!inParent && nameOf(entry.path) == written) continue;
    FUZZ_REQUIRE(S_ISDIR(status.st_mode) == entry.directory());
    FUZZ_REQUIRE(S_ISFIFO(status.st_mode) == entry.fifo());
    if (S_ISREG(status.st_mode)) FUZZ_REQUIRE(status.st_size == entry.size);
    FUZZ_REQUIRE(::lstat(entry.path.c_str(), &status) == 0);
    FUZZ_REQUIRE(S_ISLNK(status.st_mode) == entry.link());
  }
  std::vector<std::string> cwdNames = namesIn(tree().cwd);
  if (!written.empty() && std::find(expectedCwd.begin(), expectedCwd.end(), written) == expectedCwd.end()) {
    std::erase(cwdNames, written);
  }
  std::sort(expectedParent.begin(), expectedParent.end());
  std::sort(expectedCwd.begin(), expectedCwd.end());
  FUZZ_REQUIRE(namesIn(tree().parent) == expectedParent);
  FUZZ_REQUIRE(cwdNames == expectedCwd);
}

// The whole content of a file, or nothing where there is none.
std::string contentOf(const std::string& path) {
  std::string content;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    std::fclose(file);
  }
  return content;
}

// Everything below a directory, and the directory itself.
void removeAll(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return;
  if (S_ISDIR(status.st_mode)) {
    for (const std::string& name : namesIn(path)) removeAll(path + "/" + name);
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

// The tree as it was before any entry was placed: the parent and the working directory, empty, and
// no file outside them that a link of theirs points to.
void clearTree(const std::vector<Entry>& entries) {
  for (const std::string& name : namesIn(tree().cwd)) removeAll(tree().cwd + "/" + name);
  for (const std::string& name : namesIn(tree().parent)) {
    if (name != "cwd") removeAll(tree().parent + "/" + name);
  }
  for (const Entry& entry : entries) {
    if (entry.link()) ::unlink(entry.target().c_str());
  }
}

// The options that the option byte asks for, in order.
std::vector<std::string> optionWordsOf(std::uint8_t bits, const Entry& config, const Entry& log) {
  std::vector<std::string> words;
  switch (bits & 3) {
    case 1: words.emplace_back("--format=text"); break;
    case 2: words.emplace_back("--format=csv"); break;
    case 3:
      words.emplace_back("--format");
      words.emplace_back("json");
      break;
    default: break;
  }
  if (bits & 4) words.emplace_back("--connections");
  if (bits & 8) words.emplace_back("--daily");
  if (bits & 16) words.push_back("--config=" + config.path);
  if (bits & 32) words.push_back("--log-dir=" + log.path.substr(0, log.path.rfind('/')));
  return words;
}

void requireJsonDocument(const std::string& output) {
  const nlohmann::json document = nlohmann::json::parse(output, nullptr, false);
  FUZZ_REQUIRE(!document.is_discarded());
  FUZZ_REQUIRE(document.is_object());
}

void requireCsvDocument(const std::string& output) {
  const std::optional<std::vector<std::size_t>> counts = csvFieldCounts(output);
  FUZZ_REQUIRE(counts.has_value());
  FUZZ_REQUIRE(!counts->empty());
  FUZZ_REQUIRE(output.starts_with("month,year,host,"));
  for (const std::size_t count : *counts) FUZZ_REQUIRE(count == counts->front());
}

// What standard output, or the file of -o, must hold after a run with this command line and status.
void requireOutput(const Mode& mode, int status, const std::string& output) {
  if (!mode.parsed) {
    FUZZ_REQUIRE(status == 2);
    FUZZ_REQUIRE(output.empty());
    return;
  }
  const Options& options = mode.options;
  if (options.recordSeconds) return;
  if (options.help || options.version || options.format == "text") return;
  if (status == 2) FUZZ_REQUIRE(output.empty());
  if (status == 0) FUZZ_REQUIRE(!output.empty());
  if (output.empty()) return;
  if (options.format == "json") requireJsonDocument(output);
  if (options.format == "csv") requireCsvDocument(output);
}

// Whether a line added to the end of the log stays a line of its own, the lines before it as they
// were: not so in text that may be read as UTF-16 or gzip, where bytes pair up otherwise.
bool logKeepsItsLines(std::string_view log) {
  return log.find('\0') == std::string_view::npos && !log.starts_with("\xFF\xFE") && !log.starts_with("\xFE\xFF") &&
         !log.starts_with("\x1F\x8B");
}

}  // namespace
}  // namespace telmony::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace telmony;
  using namespace telmony::fuzz;
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t optionBits = data[1];
  const std::vector<std::string_view> parts = partsOf(textView(data + 2, size - 2));

  const bool others = (flags & 128) != 0;
  std::vector<Entry> entries;
  entries.push_back({((flags & 1) ? tree().parent : tree().cwd) + "/telmony.cfg",
                     kindOf((flags & 16) != 0, others, Kind::fifo)});
  const Entry log{((flags & 2) ? tree().parent : tree().cwd) + "/" + fileNameOf(parts[2]),
                  kindOf((flags & 32) != 0, others, Kind::linkToFifo)};
  if (log.path != entries[0].path) entries.push_back(log);
  place(entries[0], parts[3]);
  if (entries.size() > 1) place(entries[1], parts[4]);

  const std::string host = argumentOf(parts[0]);
  const std::string month = argumentOf(parts[1]);
  const std::vector<std::string> optionWords = optionWordsOf(optionBits, entries[0], log);
  std::vector<const char*> argv{"telmony"};
  const auto addOptions = [&] {
    for (const std::string& word : optionWords) argv.push_back(word.c_str());
  };
  if (!(optionBits & 64)) addOptions();
  if (optionBits & 128) argv.push_back("--");
  if (!(flags & 64)) {
    argv.push_back(host.c_str());
    if (flags & 4) argv.push_back(month.c_str());
    if ((flags & 4) && (flags & 8)) argv.push_back("extra");
  }
  if (optionBits & 64) addOptions();
  const int argc = static_cast<int>(argv.size());
  argv.push_back(nullptr);
  const Mode mode = modeOf(argv);
  // -o writes a FIFO in place, and waits for its reader as a shell's redirection does: not run.
  const bool writesFifo = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
    return entry.fifo() && !mode.written.empty() && entry.path == tree().cwd + "/" + mode.written;
  });
  if (!mode.runs || writesFifo) {
    clearTree(entries);
    return 0;
  }
  const std::string writtenPath = mode.written.empty() ? std::string() : tree().cwd + "/" + mode.written;
  const auto outputOfRun = [&] { return writtenPath.empty() ? CapturedOutput::text() : contentOf(writtenPath); };

  const int status = runInDirectory(tree().cwd, argc, argv.data(), parts[5]);

  FUZZ_REQUIRE(status == 0 || status == 1 || status == 2);
  const std::string output = outputOfRun();
  requireOutput(mode, status, output);
  const bool entryReplaced = std::any_of(entries.begin(), entries.end(), [&](const Entry& entry) {
    return entry.path == tree().cwd + "/" + mode.written;
  });
  if (!mode.changesTree) requireTreeUnchanged(entries, mode.written);
  const bool logIsAFile = log.kind == Kind::regular || log.kind == Kind::linkToFile;
  if (!mode.changesTree && !mode.showsAddedLine && !entryReplaced && entries.size() > 1 && logIsAFile &&
      (optionBits & 3) != 3 && logKeepsItsLines(parts[4])) {
    if (!writtenPath.empty()) ::unlink(writtenPath.c_str());
    place(entries[1], std::string(parts[4]) + "\n1 x 2\n");
    const int again = runInDirectory(tree().cwd, argc, argv.data(), parts[5]);
    FUZZ_REQUIRE(again == status);
    FUZZ_REQUIRE(outputOfRun() == output);
    requireTreeUnchanged(entries, mode.written);
  }
  clearTree(entries);
  return 0;
}
