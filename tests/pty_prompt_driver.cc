// Runs telmony without a month argument on a pseudo-terminal, the way a user at a console meets
// the month prompt, and answers it: first with an invalid month, then with a valid one.
//
// Usage: pty_prompt_driver <telmony binary>
// Exit status 0 when every check holds; otherwise the failed check and the terminal's output so
// far are printed to the error stream.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Waiting ends here even when the program never writes what is expected, so that a program that
// reads before showing its prompt fails the check instead of hanging the suite.
constexpr auto kPatience = std::chrono::seconds(30);

const std::string kPrompt = "Please enter month or month.year: ";

// The temporary tree of the run, removed at the end whatever the outcome.
std::filesystem::path root;

struct Terminal {
  int master = -1;
  pid_t child = -1;
  std::string seen;  // everything the terminal has shown so far
  bool closed = false;
};

[[noreturn]] void fail(const Terminal& terminal, const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n--- terminal output so far:\n%s\n---\n", what.c_str(), terminal.seen.c_str());
  if (terminal.child > 0) {
    kill(terminal.child, SIGKILL);
    waitpid(terminal.child, nullptr, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  std::exit(1);
}

// Adds what the terminal shows next to `seen`; false when nothing came in time.
bool readMore(Terminal& terminal, std::chrono::steady_clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  if (left <= 0) return false;
  pollfd watch{terminal.master, POLLIN, 0};
  if (poll(&watch, 1, static_cast<int>(left)) <= 0) return true;
  char chunk[4096];
  const ssize_t count = read(terminal.master, chunk, sizeof chunk);
  if (count > 0) {
    terminal.seen.append(chunk, static_cast<std::size_t>(count));
  } else if (count == 0 || errno != EINTR) {
    terminal.closed = true;  // Linux reports EIO once the last program-side descriptor is gone
  }
  return true;
}

// Reads from the terminal until `seen` holds `expected` at or after `from`. Returns the position
// just past the match.
std::size_t waitFor(Terminal& terminal, std::size_t from, const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    const std::size_t found = terminal.seen.find(expected, from);
    if (found != std::string::npos) return found + expected.size();
    if (terminal.closed) fail(terminal, "the terminal closed before showing: " + expected);
    if (!readMore(terminal, deadline)) fail(terminal, "nothing more arrived while waiting for: " + expected);
  }
}

// Reads until the program has closed its side of the terminal, and returns what came after `from`.
std::string waitForClose(Terminal& terminal, std::size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!terminal.closed) {
    if (!readMore(terminal, deadline)) fail(terminal, "the program did not end");
  }
  return terminal.seen.substr(from);
}

void type(Terminal& terminal, const std::string& keys) {
  if (write(terminal.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    fail(terminal, "could not type " + keys);
  }
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <telmony binary>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path binary = std::filesystem::absolute(argv[1]);

  std::string rootTemplate = (std::filesystem::temp_directory_path() / "telmony-pty-XXXXXX").string();
  if (mkdtemp(rootTemplate.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  root = rootTemplate;
  const std::filesystem::path cwd = root / "parent" / "cwd";
  std::filesystem::create_directories(cwd);
  writeFile(cwd / "telmony.cfg", "[default]\nu 0.12 DM\nt a 90 Day\nd 01234567 a\n");
  writeFile(cwd / "default.log", "");

  Terminal terminal;
  terminal.master = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0) {
    std::perror("posix_openpt");
    return 1;
  }
  const std::string slaveName = ptsname(terminal.master);

  terminal.child = fork();
  if (terminal.child < 0) {
    std::perror("fork");
    return 1;
  }
  if (terminal.child == 0) {
    // A session of its own, so that the terminal becomes the program's controlling terminal.
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    if (slave < 0) _exit(126);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    close(terminal.master);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    execl(binary.c_str(), "telmony", "default", static_cast<char*>(nullptr));
    _exit(127);
  }

  // The prompt must be on the screen before anything is typed, and the program still waiting.
  std::size_t position = waitFor(terminal, 0, kPrompt);
  if (terminal.seen.find("Telmony") == std::string::npos) fail(terminal, "no banner before the prompt");
  int status = 0;
  if (waitpid(terminal.child, &status, WNOHANG) != 0) fail(terminal, "the program ended at the prompt");

  // The terminal echoes what is typed, and turns each line end of the program into CR LF.
  type(terminal, "13\r");
  position = waitFor(terminal, position, "13\r\n\r\nError: Invalid input: <13>\r\n" + kPrompt);

  // A valid month ends the prompt with an empty line, and the report of that month follows; the
  // program must not ask again, and must come to its normal end.
  type(terminal, "4.98\r");
  position = waitFor(terminal, position, "4.98\r\n\r\n\r\nMonth: April 1998\r\nHost definition: default\r\n");
  const std::string rest = waitForClose(terminal, position);
  if (rest.find(kPrompt) != std::string::npos) fail(terminal, "the prompt came again after a valid month");
  if (waitpid(terminal.child, &status, 0) != terminal.child) fail(terminal, "waitpid failed");
  terminal.child = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(terminal, "the program did not end with status 0 (wait status " + std::to_string(status) + ")");
  }
  close(terminal.master);
  std::filesystem::remove_all(root);
  std::puts("month prompt on a terminal: ok");
  return 0;
}
