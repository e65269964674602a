// The text of a gzip-compressed file, decompressed as it is read, in memory of a fixed size however
// large the text grows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace telmony {

class GzipStream {
 public:
  // Reads the compressed bytes from `descriptor`, which stays open and owned by the caller.
  explicit GzipStream(int descriptor);
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;
  ~GzipStream();

  // Puts up to `room` (at least 1) bytes of the text into `to` and gives how many: 0 once the last
  // member of the file has ended, -1 once the file cannot be read or its compressed data is cut off
  // or corrupt, which errorText() words. Bytes that came before a fault are given first.
  std::ptrdiff_t read(char* to, std::size_t room);

  // Whether the text ends early, and why: empty while nothing failed.
  bool failed() const { return !error_.empty(); }
  const std::string& errorText() const { return error_; }

 private:
  struct State;
  bool refill();
  bool fail(std::string reason);

  int descriptor_;
  std::unique_ptr<State> state_;
  bool inputEnded_ = false;   // every compressed byte of the file has been read
  bool memberEnded_ = false;  // a member ended; another may follow
  bool finished_ = false;     // the last member ended at the end of the file
  std::string error_;
};

}  // namespace telmony
