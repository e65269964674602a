#include "base/format.h"

#include <algorithm>
#include <bit>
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
  auto larger = std::make_unique_for_overwrite<char[]>(capacity);
  std::memcpy(larger.get(), buffer_.get(), size_);
  buffer_ = std::move(larger);
  capacity_ = capacity;
}

void RowText::alignRight(std::size_t from, int width) {
  const std::size_t length = size_ - from;
  if (width <= 0 || length >= static_cast<std::size_t>(width)) return;
  const std::size_t blanks = static_cast<std::size_t>(width) - length;
  constexpr std::size_t kShort = 32;
  room(blanks + kShort);
  char* const at = buffer_.get() + from;
  if (length <= kShort && blanks <= kShort) {
    // A figure of a column: moved in pieces of one size, which take a few moves and no calls.
    char field[kShort];
    std::memcpy(field, at, kShort);
    std::memset(at, ' ', kShort);
    std::memcpy(at + blanks, field, kShort);
  } else {
    std::memmove(at + blanks, at, length);
    std::memset(at, ' ', blanks);
  }
  size_ += blanks;
}

void RowText::putLeft(std::string_view text, int width) {
  const std::size_t shown = width <= 0 ? 0 : std::min(text.size(), static_cast<std::size_t>(width));
  put(text.substr(0, shown));
  if (width > 0) putBlanks(static_cast<std::size_t>(width) - shown);
}

void RowText::putPaddedSlowly(int value, int width) { put(formatText("%0*d", width, value)); }

namespace {

// "%.<precision>f" of a value below 2^53 with up to three decimals, worked out exactly in integers
// (the value times 10^precision, rounded half to even as printf rounds), into `text`; its length, or
// 0 for any other value, which takes the long way.
std::size_t quickFixedText(double value, int precision, char (&text)[RowText::kQuickFixedRoom]) {
  static constexpr std::uint64_t kScales[] = {1, 10, 100, 1000};
  if (precision < 0 || precision > 3) return 0;
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const auto biased = static_cast<int>(bits >> 52 & 0x7FF);
  if (biased == 0x7FF) return 0;  // not finite
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
  const int shift = biased == 0 ? 1074 : 1075 - biased;  // value = mantissa / 2^shift
  if (shift < 0) return 0;
  const std::uint64_t scale = kScales[precision];
  const std::uint64_t scaled = mantissa * scale;  // below 2^63
  std::uint64_t rounded = 0;
  if (shift == 0) {
    rounded = scaled;
  } else if (shift < 64) {
    rounded = scaled >> shift;
    const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
  }  // else below a half of the last decimal: 0
  char* at = text;
  if ((bits >> 63) != 0) *at++ = '-';
  at = std::to_chars(at, text + sizeof text, rounded / scale).ptr;  // at most 16 digits
  if (precision == 0) return static_cast<std::size_t>(at - text);
  *at++ = '.';
  std::uint64_t decimals = rounded % scale;
  for (int i = precision - 1; i >= 0; --i, decimals /= 10) at[i] = static_cast<char>('0' + decimals % 10);
  return static_cast<std::size_t>(at + precision - text);
}

}  // namespace

void RowText::putFixedRight(double value, int width, int precision) {
  char text[kQuickFixedRoom];
  const std::size_t length = quickFixedText(value, precision, text);
  if (length == 0) {
    const std::size_t from = size_;
    putFixed(value, precision);
    alignRight(from, width);
    return;
  }
  if (width > 0 && length < static_cast<std::size_t>(width)) putBlanks(static_cast<std::size_t>(width) - length);
  put(std::string_view(text, length));
}

void RowText::putFixed(double value, int precision) {
  char text[kQuickFixedRoom];
  if (const std::size_t length = quickFixedText(value, precision, text); length > 0) {
    put(std::string_view(text, length));
    return;
  }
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
