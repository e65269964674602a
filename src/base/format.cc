#include "base/format.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

namespace telmony {

std::string formatText(const char* format, ...) {
  char small[256];
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  std::string text;
  if (length > 0 && static_cast<std::size_t>(length) < sizeof small) {
    text.assign(small, static_cast<std::size_t>(length));
  } else if (length > 0) {
    text.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    text.pop_back();
  }
  va_end(again);
  return text;
}

void RowText::grow(std::size_t wanted) {
  const std::size_t capacity = std::max(2 * capacity_, size_ + wanted);
  auto larger = std::make_unique<char[]>(capacity);
  std::memcpy(larger.get(), buffer_.get(), size_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void RowText::putPaddedSlowly(int value, int width) { put(formatText("%0*d", width, value)); }

void RowText::putFixed(double value, int precision) {
  // Enough for any finite double with few decimals; a longer text takes the long way.
  constexpr std::size_t kQuickRoom = 352;
  room(kQuickRoom);
  char* const at = buffer_.get() + size_;
  const std::to_chars_result result = std::to_chars(at, at + kQuickRoom, value, std::chars_format::fixed, precision);
  if (result.ec == std::errc()) {
    size_ += static_cast<std::size_t>(result.ptr - at);
  } else {
    put(formatText("%.*f", precision, value));
  }
}

}  // namespace telmony
