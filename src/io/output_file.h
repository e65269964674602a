// The file of --output: written beside its final place and renamed onto it when it is whole, so
// that a run that fails part-way leaves an older file of that name as it was.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "io/writer.h"

namespace telmony {

class OutputFile {
 public:
  // Creates an empty temporary file in the directory of `path` (of the file a symbolic link points
  // to). A path that names no regular file but a device or a pipe, such as /dev/null, is written
  // directly. Nothing, with the reason (the system's text of the error), when it cannot be made
  // or `path` is a directory.
  static std::unique_ptr<OutputFile> create(const std::string& path, std::string& reason);

  // Removes the temporary file unless it was committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  Writer& writer() { return *writer_; }

  // Writes out what is buffered, closes the temporary file and renames it onto the path. False,
  // with the reason, when a write, the close or the rename failed; the temporary file is removed
  // then.
  bool commit(std::string& reason);

  // Removes the temporary file: the file at the path stays as it was.
  void discard();

 private:
  OutputFile(std::string path, std::string temporary, std::FILE* file);

  // Opens a path that is no regular file to write to it directly.
  static std::unique_ptr<OutputFile> openDirect(const std::string& path, std::string& reason);

  std::string path_;
  std::string temporary_;  // empty where the path is written directly, or once it is done with
  std::FILE* file_;
  std::unique_ptr<Writer> writer_;
  char buffer_[1 << 16];
};

}  // namespace telmony
