/*
 * Keeps text in a temporary file, or in a string where std::tmpfile() gave none, until copyTo()
 * hands it on; the first error stops adding and copying alike and is passed to the writer.
 */
#include "io/spool.h"

#include <cerrno>
#include <cstdio>

namespace telmony {

void Spool::restart() {
  file_.reset(std::tmpfile());
  text_.clear();
  error_ = 0;
}

void Spool::fail() {
  if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void Spool::add(std::string_view text) {
  if (failed()) return;
  if (!file_) {
    text_ += text;
  } else if (std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size()) {
    fail();
  }
}

void Spool::copyTo(Writer& out) {
  if (!file_) {
    out.write(text_);
    text_.clear();
    return;
  }
  // A stream that was written must be flushed or repositioned before it is read.
  if (!failed() && (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0)) fail();
  char buffer[1 << 14];
  while (!failed()) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file_.get());
    if (got > 0) out.write(std::string_view(buffer, got));
    if (got < sizeof buffer) {
      if (std::ferror(file_.get())) fail();
      break;
    }
  }
  if (failed()) out.noteError(error_);
  file_.reset();
}

}  // namespace telmony
