#include "io/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "base/text.h"

namespace telmony {

namespace {

// The temporary file that a signal ending the program removes first. The handler reads nothing but
// these: the path is written while the signals are blocked, before the flag that lets the handler
// use it.
char gRemovalPath[PATH_MAX];
volatile std::sig_atomic_t gRemovalPending = 0;

// Every signal whose default action ends the program, with a core dump or without: one list, so that
// none of them leaves the temporary file behind. The real-time signals end it as well.
const std::vector<int>& endingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> list = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
                             SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
                             SIGVTALRM, SIGPROF, SIGSYS};
#ifdef __linux__
    list.insert(list.end(), {SIGSTKFLT, SIGIO, SIGPWR});
#endif
#ifdef SIGRTMIN
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) list.push_back(signal);
#endif
    return list;
  }();
  return signals;
}

// What each ending signal did before the temporary file was registered, by signal number.
std::array<struct sigaction, NSIG> gFormerActions{};

// Removes the temporary file, then lets the signal end the program as it would have, so that the
// exit status names the signal. unlink, signal and raise are safe in a signal handler.
extern "C" void removeTemporaryAndEnd(int number) {
  if (gRemovalPending != 0) ::unlink(gRemovalPath);
  ::signal(number, SIG_DFL);
  ::raise(number);
}

// Holds the ending signals back while it lives; one that comes meanwhile is handled afterwards.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : endingSignals()) ::sigaddset(&set, signal);
    ::sigprocmask(SIG_BLOCK, &set, &former_);
  }
  ~EndingSignalsBlocked() { ::sigprocmask(SIG_SETMASK, &former_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t former_;
};

// Makes `path` the file that an ending signal removes; false where another one is registered
// already. To be called with the ending signals blocked. A signal that the program was started
// with ignored (nohup's SIGHUP) stays ignored.
bool registerRemoval(const std::string& path) {
  if (gRemovalPending != 0 || path.size() >= sizeof gRemovalPath) return false;
  std::memcpy(gRemovalPath, path.c_str(), path.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  gRemovalPending = 1;
  struct sigaction action {};
  action.sa_handler = removeTemporaryAndEnd;
  ::sigemptyset(&action.sa_mask);
  for (const int signal : endingSignals()) {
    struct sigaction& former = gFormerActions[static_cast<std::size_t>(signal)];
    ::sigaction(signal, nullptr, &former);
    if (former.sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
  }
  return true;
}

// The temporary file is gone or in place: the signals act as they did before.
void releaseRemoval() {
  const EndingSignalsBlocked blocked;
  for (const int signal : endingSignals()) ::sigaction(signal, &gFormerActions[static_cast<std::size_t>(signal)], nullptr);
  gRemovalPending = 0;
}

// The descriptor that a path of the system names, where it names one: 1 for "/dev/stdout", N for
// "/dev/fd/N" and "/proc/self/fd/N".
std::optional<int> descriptorNamed(std::string_view path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix) || path.size() == prefix.size()) continue;
    const std::string_view digits = path.substr(prefix.size());
    int descriptor = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), descriptor);
    if (error == std::errc() && end == digits.data() + digits.size()) return descriptor;
  }
  return std::nullopt;
}

// The directory part of `path`, "" or ending in "/".
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// True where a symbolic link of `linkOwner` that points to `target` may be followed: it is the
// caller's own or root's, or its owner owns what it points to, or, where that is not there yet, the
// directory that would hold it. A link that another user planted is not followed, whatever the
// system's own rule for links says, so that the report of root never replaces a file that the link's
// owner could not have replaced.
bool mayFollow(uid_t linkOwner, const std::string& target) {
  if (linkOwner == ::geteuid() || linkOwner == 0) return true;
  struct stat status {};
  if (::lstat(target.c_str(), &status) == 0) return status.st_uid == linkOwner;
  const std::string directory = directoryOf(target);
  if (::stat(directory.empty() ? "." : directory.c_str(), &status) != 0) return true;  // nothing can be made there
  return status.st_uid == linkOwner;
}

// The components of a path in order, empty ones and "." left out.
std::deque<std::string> componentsOf(std::string_view path) {
  std::deque<std::string> components;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    if (!component.empty() && component != ".") components.emplace_back(component);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return components;
}

// The path that a write to `path` lands on: every symbolic link in it, of a directory or of the file,
// replaced by what it points to, so that the path holds no link and names the file at the links' end,
// which may not be there yet. Nothing, with the reason, for a loop of links, an unreadable link or a
// link that mayFollow() refuses, which the reason names.
std::optional<std::string> followLinks(const std::string& path, std::string& reason) {
  std::string resolved = path.starts_with('/') ? "/" : "";
  std::deque<std::string> rest = componentsOf(path);
  for (int links = 0; !rest.empty();) {
    std::string candidate = resolved + rest.front();
    rest.pop_front();
    struct stat status {};
    if (::lstat(candidate.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
      resolved = std::move(candidate);
      if (!rest.empty()) resolved += '/';
      continue;
    }
    if (++links > 40) {
      reason = std::strerror(ELOOP);
      return std::nullopt;
    }
    std::vector<char> target(PATH_MAX + 1);
    const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size() - 1);
    if (length < 0) {
      reason = std::strerror(errno);
      return std::nullopt;
    }
    const std::string link(target.data(), static_cast<std::size_t>(length));
    if (!mayFollow(status.st_uid, link.starts_with('/') ? link : resolved + link)) {
      reason = concat({"the symbolic link ", printableText(candidate),
                       " is another user's, who does not own what it points to: it is not followed"});
      return std::nullopt;
    }
    if (link.starts_with('/')) resolved.assign(1, '/');
    std::deque<std::string> components = componentsOf(link);
    rest.insert(rest.begin(), components.begin(), components.end());
  }
  if (resolved.empty()) return std::string(".");
  // A path that ends in "/" names a directory, whatever its last link points to.
  if (path.ends_with('/') && !resolved.ends_with('/')) resolved += '/';
  return resolved;
}

// The mode a new file of this process gets: read and write for all, less the umask.
mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Gives the file at `to` every extended attribute of the file at `from` that this process may set:
// its access control list (system.posix_acl_access) among them. One that cannot be read or set, as
// only root may set some, is left out, as an owner that cannot be given is.
void copyExtendedAttributes(const std::string& from, int to) {
#ifdef __linux__
  // The system's limits of a list of names and of a value: 64 KiB each.
  constexpr std::size_t kLimit = std::size_t{1} << 16;
  std::vector<char> names(kLimit);
  const ssize_t length = ::llistxattr(from.c_str(), names.data(), names.size());
  if (length <= 0) return;
  std::vector<char> value(kLimit);
  const char* const end = names.data() + length;
  for (const char* name = names.data(); name < end; name += std::strlen(name) + 1) {
    const ssize_t size = ::lgetxattr(from.c_str(), name, value.data(), value.size());
    if (size >= 0) ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0);
  }
#else
  (void)from;
  (void)to;
#endif
}

// Gives the temporary file what the regular file at `replaced` has, as it is now: its owner and group
// where the process may give them (only root may give a file away; another user keeps at least the
// group where it belongs to it, and otherwise its own: those failures are no error), its extended
// attributes and its permissions. The owner comes first, as a change of owner clears the set-user-ID
// bits and a capability; the permissions last, as they are the group's entry of an access control
// list. Where no regular file is replaced, the permissions of any new file. False, with errno, when
// the permissions cannot be set.
bool takeOverAttributes(int descriptor, const std::string& replaced) {
  struct stat status {};
  if (::lstat(replaced.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return ::fchmod(descriptor, newFileMode()) == 0;
  }
  [[maybe_unused]] const bool given = ::fchown(descriptor, status.st_uid, status.st_gid) == 0 ||
                                      ::fchown(descriptor, static_cast<uid_t>(-1), status.st_gid) == 0;
  copyExtendedAttributes(replaced, descriptor);
  return ::fchmod(descriptor, status.st_mode & 07777) == 0;
}

}  // namespace

bool namesStandardOutput(std::string_view path) { return path == "-" || descriptorNamed(path) == 1; }

std::optional<FileIdentity> fileReplacedAt(const std::string& path) {
  if (descriptorNamed(path)) return std::nullopt;
  return regularFileAt(path);
}

OutputFile::OutputFile(std::string path, std::string temporary, std::FILE* file)
    : path_(std::move(path)), temporary_(std::move(temporary)), file_(file), writer_(std::make_unique<Writer>(file)) {
  std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
}

std::unique_ptr<OutputFile> OutputFile::openInPlace(const std::string& path, std::FILE* file, std::string& reason) {
  if (file == nullptr) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(path, {}, file));
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& given, std::string& reason) {
  // A descriptor that the shell opened: written as it stands, ">>" appending, nothing truncated.
  if (const std::optional<int> descriptor = descriptorNamed(given)) {
    const int copy = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
    std::FILE* file = copy >= 0 ? ::fdopen(copy, "w") : nullptr;
    if (file == nullptr && copy >= 0) ::close(copy);
    return openInPlace(given, file, reason);
  }
  const std::optional<std::string> path = followLinks(given, reason);
  if (!path) return nullptr;
  struct stat existing {};
  const bool exists = ::stat(path->c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  if (exists && !S_ISREG(existing.st_mode)) return openInPlace(*path, std::fopen(path->c_str(), "w"), reason);
  // A file this process could not write in place is not replaced either.
  if (exists && ::faccessat(AT_FDCWD, path->c_str(), W_OK, AT_EACCESS) != 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  return replaceThroughTemporary(*path, reason);
}

std::unique_ptr<OutputFile> OutputFile::replaceThroughTemporary(const std::string& path, std::string& reason) {
  // Beside the file, so that the rename stays within one file system: ".NAME.XXXXXX".
  const std::size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = directory + "." + name + ".XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  int descriptor = -1;
  int error = 0;
  bool registered = false;
  {
    // Made and registered at once: no signal finds the file made but not registered.
    const EndingSignalsBlocked blocked;
    descriptor = ::mkstemp(pattern.data());
    if (descriptor < 0) error = errno;
    if (descriptor >= 0) registered = registerRemoval(pattern.data());
  }
  if (descriptor < 0) {
    reason = std::strerror(error);
    return nullptr;
  }
  temporary.assign(pattern.data());
  // Readable by this user alone while it is written: the file it replaces lends it its mode and
  // the rest at the commit.
  std::FILE* file = ::fdopen(descriptor, "w");
  if (file == nullptr) {
    reason = std::strerror(errno);
    ::close(descriptor);
    ::unlink(temporary.c_str());
    if (registered) releaseRemoval();
    return nullptr;
  }
  auto output = std::unique_ptr<OutputFile>(new OutputFile(path, std::move(temporary), file));
  output->removalRegistered_ = registered;
  return output;
}

OutputFile::~OutputFile() { discard(); }

std::optional<FileIdentity> OutputFile::replaced() const {
  if (temporary_.empty()) return std::nullopt;
  return regularFileAt(path_);
}

bool OutputFile::commit(std::string& reason) {
  writer_->flush();
  int error = writer_->error();
  // The file it replaces is looked at just before the rename, as it is then.
  if (error == 0 && !temporary_.empty() && !takeOverAttributes(::fileno(file_), path_)) error = errno;
  if (error == 0 && !temporary_.empty() && ::fsync(::fileno(file_)) != 0) error = errno;
  if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  file_ = nullptr;
  if (error == 0 && !temporary_.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) reason = std::strerror(error);
  if (error != 0 && !temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (removalRegistered_) releaseRemoval();
  removalRegistered_ = false;
  return error == 0;
}

void OutputFile::discard() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  if (removalRegistered_) releaseRemoval();
  removalRegistered_ = false;
}

}  // namespace telmony
