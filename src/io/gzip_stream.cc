#include "io/gzip_stream.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace telmony {

namespace {

// Compressed bytes fetched from the file per read.
constexpr std::size_t kInputSize = std::size_t{1} << 16;

// What zlib's stream expects for the header of a gzip member (16 added to the window bits).
constexpr int kGzipWindowBits = 15 + 16;

}  // namespace

struct GzipStream::State {
  z_stream stream{};
  bool ready = false;  // inflateInit2 succeeded: inflateEnd is due
  std::unique_ptr<unsigned char[]> input = std::make_unique_for_overwrite<unsigned char[]>(kInputSize);
};

GzipStream::GzipStream(int descriptor) : descriptor_(descriptor), state_(std::make_unique<State>()) {
  if (inflateInit2(&state_->stream, kGzipWindowBits) == Z_OK) {
    state_->ready = true;
  } else {
    error_ = "Out of memory.";
  }
}

GzipStream::~GzipStream() {
  if (state_->ready) inflateEnd(&state_->stream);
}

bool GzipStream::fail(std::string reason) {
  error_ = std::move(reason);
  return false;
}

// Fetches more compressed bytes once the ones at hand are used up; false after a failed read.
bool GzipStream::refill() {
  z_stream& stream = state_->stream;
  if (stream.avail_in > 0 || inputEnded_) return true;
  for (;;) {
    const ssize_t got = ::read(descriptor_, state_->input.get(), kInputSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(std::strerror(errno != 0 ? errno : EIO));
    if (got == 0) inputEnded_ = true;
    stream.next_in = state_->input.get();
    stream.avail_in = static_cast<uInt>(got);
    return true;
  }
}

std::ptrdiff_t GzipStream::read(char* to, std::size_t room) {
  if (!error_.empty()) return -1;
  z_stream& stream = state_->stream;
  const auto wanted = static_cast<uInt>(std::min<std::size_t>(room, std::numeric_limits<uInt>::max()));
  stream.next_out = reinterpret_cast<Bytef*>(to);
  stream.avail_out = wanted;
  // Until a byte of text comes out: the text of a few compressed bytes is at most `room`, however
  // many bytes they stand for, so memory stays the same whatever the stream holds.
  while (stream.avail_out == wanted && !finished_) {
    if (!refill()) break;
    if (memberEnded_) {
      // Members follow one another as the files they were made of.
      if (stream.avail_in == 0) {
        finished_ = inputEnded_;
        continue;
      }
      inflateReset(&stream);
      memberEnded_ = false;
    }
    if (stream.avail_in == 0 && inputEnded_) {
      fail("unexpected end of compressed data");
      break;
    }
    const int result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      memberEnded_ = true;
    } else if (result == Z_MEM_ERROR) {
      fail("Out of memory.");
      break;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      fail(std::string("corrupt compressed data (") + (stream.msg != nullptr ? stream.msg : "unknown fault") + ")");
      break;
    }
  }
  const std::size_t produced = wanted - stream.avail_out;
  if (produced == 0 && !error_.empty()) return -1;
  return static_cast<std::ptrdiff_t>(produced);
}

}  // namespace telmony
