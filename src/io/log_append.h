// Appending a line to a log that other processes may append to at the same moment.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace telmony {

// The mode a new log is created with; the process's umask applies as for any file it creates.
inline constexpr unsigned kNewLogMode = 0644;

// Appends `line` (without its line feed) as a line of its own to the file at `path`, creating
// the file when it is missing and never truncating it. The line is written whole or not at all:
// one write to the file opened for appending, under an exclusive advisory lock (flock) that is
// waited for at most `lockWait`. A file whose last line has no line feed gets one before the new
// line. False, with the reason in `reason`, when the file cannot be opened, is no regular file, stays
// locked, or the write fails (a write cut short by a full device is taken back).
bool appendLogLine(const std::string& path, std::string_view line, std::chrono::milliseconds lockWait,
                   std::string& reason);

}  // namespace telmony
