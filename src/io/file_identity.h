// A file as the system knows it, whatever path names it: two paths name the same file (through a
// hard link, a symbolic link or "x/../") exactly when they give the same device and inode.
#pragma once

#include <sys/types.h>

#include <compare>
#include <optional>
#include <string>

namespace telmony {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  auto operator<=>(const FileIdentity&) const = default;
};

// The regular file at `path`, symbolic links followed; nothing where the path names none.
std::optional<FileIdentity> regularFileAt(const std::string& path);

// Every regular file opened for reading in this process is noted with the path it was opened by
// (LineReader::open does it), so that the output of a run can be told apart from every file the run
// has read, whichever name either is given.
void noteFileRead(const FileIdentity& file, const std::string& path);

// The path a file was last read by; nothing while it was not read.
std::optional<std::string> pathFileWasReadBy(const FileIdentity& file);

}  // namespace telmony
