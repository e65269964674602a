// What the program asks of the file system about its data files: opening one to read, and the kind
// of a file at a path. The lookups ask through fileSystem(), so that a test can put
// a file system of its own in place (ScopedFileSystem) and meet a file that cannot be read, as a
// user who is not root meets it, without a second user.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "io/line_reader.h"

namespace telmony {

enum class FileKind { regular, directory, other };

struct FileStatus {
  FileKind kind = FileKind::regular;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // As LineReader::open: the file open for reading, or nothing with the reason in `failure`.
  virtual std::optional<LineReader> open(const std::string& path, FileCoding coding, FileSource source,
                                         OpenFailure* failure) const = 0;
  // What is at `path`, links followed; nothing where there is nothing or it cannot be asked.
  virtual std::optional<FileStatus> status(const std::string& path) const = 0;
};

// The machine's file system, unless a test put another in place.
const FileSystem& fileSystem();

// True where `path` names a regular file, links followed.
bool isRegularFile(const std::string& path);

// The machine's file system, but for the paths it holds: a path refused is not opened and fails
// with its reason; a path with a status has that status. The paths are compared as they are given.
class FixedFileSystem final : public FileSystem {
 public:
  std::map<std::string, OpenFailure> refused;
  std::map<std::string, FileStatus> statuses;

  std::optional<LineReader> open(const std::string& path, FileCoding coding, FileSource source,
                                 OpenFailure* failure) const override;
  std::optional<FileStatus> status(const std::string& path) const override;
};

// Puts `files` in place of the machine's file system for its lifetime; `files` must outlive it.
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(const FileSystem& files);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  const FileSystem* previous_;
};

}  // namespace telmony
