// A spool: text held back until it may be printed, in a temporary file so that text of any
// length takes no memory, or in memory where no temporary file can be made.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "io/writer.h"

namespace telmony {

class Spool {
 public:
  // Empties the spool, in a new temporary file where one can be made.
  void restart();

  // Adds the text after what the spool holds.
  void add(std::string_view text);

  // Writes everything the spool holds to `out`, then empties it. A failed write or read of the
  // temporary file is a failed write of `out`.
  void copyTo(Writer& out);

 private:
  void fail();
  bool failed() const { return error_ != 0; }

  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_{nullptr, &std::fclose};
  std::string text_;
  int error_ = 0;  // the errno of a failed write of the temporary file; nothing more is spooled
};

}  // namespace telmony
