// The file of --output. A regular file is written beside its place and renamed onto it when it is
// whole, so that a run that ends early, or that a signal ends, leaves an older file of that name as it
// was; a pipe, a device or a descriptor that is already open is written in place.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/file_identity.h"
#include "io/writer.h"

namespace telmony {

// True where `path` names standard output itself: "-", "/dev/stdout", "/dev/fd/1" or
// "/proc/self/fd/1". Such an output is standard output as the shell opened it (">>" appends), not
// the file behind it.
bool namesStandardOutput(std::string_view path);

// The regular file that an output at `path` would replace, as it is now (the file at the end of any
// symbolic links); nothing where the output is written in place or no file of its name exists.
std::optional<FileIdentity> fileReplacedAt(const std::string& path);

class OutputFile {
 public:
  // Opens the output at `path`:
  // - "/dev/stderr", "/dev/fd/N" and "/proc/self/fd/N" name a descriptor that is open already; it is
  //   written as it stands, as the shell opened it.
  // - A path that names a regular file, or nothing, after any symbolic links (which stay links), gets
  //   an empty temporary file beside the file at the links' end, readable by this user alone. A link
  //   on the way, of the file or of a directory, is followed only where it is this user's or root's,
  //   or its owner owns what it points to (or the directory that would hold it): otherwise the
  //   output is refused, the link named. Until the temporary file is committed or discarded, every
  //   signal whose default ends the program removes it first.
  // - Anything else (a pipe, a device such as /dev/null, a terminal) is written in place.
  // Nothing, with the reason (the system's text of the error), when it cannot be opened, is a
  // directory, or is a regular file that this process may not write.
  static std::unique_ptr<OutputFile> create(const std::string& path, std::string& reason);

  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Writer& writer() { return *writer_; }

  // The regular file that commit() would replace, as it is now; nothing where the output is written
  // in place or no file of its name exists.
  std::optional<FileIdentity> replaced() const;

  // Writes out what is buffered, gives the temporary file the permissions, owner, group and extended
  // attributes (an access control list among them) of the file it replaces, as far as the process
  // may give them, or the permissions of any new file, closes it and renames it onto the path. False,
  // with the reason, when a write, the close or the rename failed; the temporary file is removed
  // then, and a file at the path stays as it was.
  bool commit(std::string& reason);

  // Removes the temporary file: the file at the path stays as it was.
  void discard();

 private:
  OutputFile(std::string path, std::string temporary, std::FILE* file);

  static std::unique_ptr<OutputFile> openInPlace(const std::string& path, std::FILE* file, std::string& reason);
  static std::unique_ptr<OutputFile> replaceThroughTemporary(const std::string& path, std::string& reason);

  std::string path_;       // the file at the end of the symbolic links, where a temporary file is used
  std::string temporary_;  // empty where the path is written in place, or once it is done with
  bool removalRegistered_ = false;  // a signal that ends the program removes the temporary file
  std::FILE* file_;
  std::unique_ptr<Writer> writer_;
  char buffer_[1 << 16];
};

}  // namespace telmony
