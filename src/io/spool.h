// A spool: text held back until it may be printed, in a temporary file so that text of any
// length takes no memory, or in memory where no temporary file can be made.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace telmony {

class Spool {
 public:
  // Empties the spool, in a new temporary file where one can be made.
  void restart();

  // Adds the text after what the spool holds.
  void add(std::string_view text);

  // Writes everything the spool holds to standard output, then empties it. A failed write or
  // read of the temporary file is a failed write of output (see noteWriteError).
  void copyToOut();

 private:
  void fail();

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
  std::string text_;
  bool failed_ = false;  // the temporary file failed; nothing more is spooled
};

}  // namespace telmony
