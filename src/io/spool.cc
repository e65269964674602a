#include "io/spool.h"

#include <cerrno>
#include <cstdio>

#include "io/console.h"

namespace telmony {

void Spool::restart() {
  file_.reset(std::tmpfile());
  text_.clear();
  failed_ = false;
}

void Spool::fail() {
  noteWriteError(errno != 0 ? errno : EIO);
  failed_ = true;
}

void Spool::add(std::string_view text) {
  if (failed_) return;
  if (!file_) {
    text_ += text;
  } else if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
    fail();
  }
}

void Spool::copyToOut() {
  if (!file_) {
    writeOut(text_);
    text_.clear();
    return;
  }
  if (!failed_ && (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0)) fail();
  char buffer[1 << 14];
  while (!failed_) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file_.get());
    if (got > 0) writeOut(std::string_view(buffer, got));
    if (got < sizeof buffer) {
      if (std::ferror(file_.get())) fail();
      break;
    }
  }
  file_.reset();
}

}  // namespace telmony
