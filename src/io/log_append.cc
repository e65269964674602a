#include "io/log_append.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace telmony {

namespace {

// The open descriptor, closed when it goes.
struct Descriptor {
  int fd = -1;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  explicit Descriptor(int value) : fd(value) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  // Closes it now, for the result of the close: a file system may report a lost write only here.
  bool close() {
    const int closing = fd;
    fd = -1;
    return ::close(closing) == 0;
  }
};

std::string systemReason(int error) { return std::strerror(error); }

// Takes the exclusive lock, asking again every few milliseconds until `wait` has passed.
bool lockWithin(int fd, std::chrono::milliseconds wait, std::string& reason) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      reason = "cannot lock it: " + systemReason(errno);
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      reason = "another process holds its lock for more than " + std::to_string(wait.count()) + " ms";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Whether the file's last byte ends a line; an empty file ends none and needs no line feed.
bool needsLineFeed(int fd, off_t size, bool& needed, std::string& reason) {
  needed = false;
  if (size == 0) return true;
  char last = 0;
  const ssize_t got = ::pread(fd, &last, 1, size - 1);
  if (got < 0) {
    reason = "cannot read its last line: " + systemReason(errno);
    return false;
  }
  needed = got == 1 && last != '\n';
  return true;
}

}  // namespace

bool appendLogLine(const std::string& path, std::string_view line, std::chrono::milliseconds lockWait,
                   std::string& reason) {
  // O_NONBLOCK keeps a FIFO of the log's name from holding the open; it is refused below. A
  // symbolic link in the log's place is not followed: a recording runs as root from pppd's hook, and
  // a link put into a folder that others may write would make it append to any file.
  Descriptor file(
      ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, kNewLogMode));
  if (file.fd < 0) {
    reason = errno == ELOOP ? "a symbolic link, which is not followed" : systemReason(errno);
    return false;
  }
  struct stat status {};
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  if (!lockWithin(file.fd, lockWait, reason)) return false;
  // The size and the last byte are read under the lock: no other recording writes in between.
  if (::fstat(file.fd, &status) != 0) {
    reason = systemReason(errno);
    return false;
  }
  bool lineFeedFirst = false;
  if (!needsLineFeed(file.fd, status.st_size, lineFeedFirst, reason)) return false;
  std::string text;
  text.reserve(line.size() + 2);
  if (lineFeedFirst) text += '\n';
  text.append(line);
  text += '\n';
  const ssize_t written = ::write(file.fd, text.data(), text.size());
  if (written == static_cast<ssize_t>(text.size())) {
    if (file.close()) return true;
    reason = systemReason(errno);
    return false;
  }
  reason = written < 0 ? systemReason(errno) : "the device is full";
  // A part of the line is taken back, unless another writer that takes no lock appended since.
  struct stat after {};
  if (written > 0 && ::fstat(file.fd, &after) == 0 && after.st_size == status.st_size + written) {
    if (::ftruncate(file.fd, status.st_size) != 0) reason += " (and a part of the line stays)";
  }
  return false;
}

}  // namespace telmony
