#include "io/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace telmony {

namespace {

// The mode a new file of this process gets: read and write for all, less the umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(std::string path, std::string temporary, std::FILE* file)
    : path_(std::move(path)), temporary_(std::move(temporary)), file_(file), writer_(std::make_unique<Writer>(file)) {
  std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
}

std::unique_ptr<OutputFile> OutputFile::openDirect(const std::string& path, std::string& reason) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(path, {}, file));
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& given, std::string& reason) {
  struct stat existing {};
  const bool exists = ::stat(given.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  if (exists && !S_ISREG(existing.st_mode)) return openDirect(given, reason);
  // A symbolic link stays one: the file it points to is replaced.
  std::string path = given;
  if (struct stat link {}; exists && ::lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* target = ::realpath(given.c_str(), nullptr)) {
      path = target;
      std::free(target);
    }
  }
  // Beside the file, so that the rename stays within one file system: ".NAME.XXXXXX".
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = directory + "." + name + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  const int descriptor = ::mkstemp(pattern.data());
  if (descriptor < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  temporary.assign(pattern.data());
  // A file that is replaced keeps its permissions; a new one gets those of any new file.
  const mode_t mode = exists && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777) : newFileMode();
  std::FILE* file = ::fchmod(descriptor, mode) == 0 ? ::fdopen(descriptor, "w") : nullptr;
  if (file == nullptr) {
    reason = std::strerror(errno);
    ::close(descriptor);
    ::unlink(temporary.c_str());
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(path, std::move(temporary), file));
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::commit(std::string& reason) {
  writer_->flush();
  int error = writer_->error();
  // fsync fails with EINVAL on a pipe or a device, which need no syncing.
  if (error == 0 && !temporary_.empty() && ::fsync(::fileno(file_)) != 0) error = errno;
  if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (error == 0 && !temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) reason = std::strerror(error);
  if (error != 0 && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  return error == 0;
}

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace telmony
