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

void appendInt(std::string& text, std::int64_t value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

void appendPadded(std::string& text, int value, int width) {
  // The usual field: a value of at most `width` digits, written with its leading zeros.
  if (value >= 0 && width <= 4) {
    static constexpr int kLimits[] = {1, 10, 100, 1000, 10000};
    if (value < kLimits[width]) {
      char digits[4];
      for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
      text.append(digits, static_cast<std::size_t>(width));
      return;
    }
  }
  text += formatText("%0*d", width, value);
}

void appendFixed(std::string& text, double value, int precision) {
  // The library's conversion with a precision is specified as printf's "%.*f" in the C locale.
  char small[128];
  const std::to_chars_result result =
      std::to_chars(small, small + sizeof small, value, std::chars_format::fixed, precision);
  if (result.ec == std::errc()) {
    text.append(small, result.ptr);
  } else {
    text += formatText("%.*f", precision, value);
  }
}

void RowText::grow(std::size_t wanted) {
  const std::size_t capacity = std::max(2 * capacity_, size_ + wanted);
  auto larger = std::make_unique<char[]>(capacity);
  std::memcpy(larger.get(), buffer_.get(), size_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void RowText::putPaddedSlowly(int value, int width) {
  std::string text;
  appendPadded(text, value, width);
  put(text);
}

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
