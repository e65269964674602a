// Text formatting: printf into a string of any length, and the row text that rows written once per
// connection use instead, with the same text as the printf conversions it names.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <memory>

namespace telmony {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A row of text written once per connection: the fields go into one buffer that is reused from
// row to row, so that a row costs no allocation and no formatted printing. Every put writes the
// text of the printf conversion it names.
class RowText {
  // "00" to "99".
  static constexpr char kDigitPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

 public:
  void clear() { size_ = 0; }
  std::string_view view() const { return {buffer_.get(), size_}; }
  std::size_t size() const { return size_; }

  // Room for `count` characters at the end, which the caller writes: the text grows by them.
  char* extend(std::size_t count) {
    room(count);
    char* const at = buffer_.get() + size_;
    size_ += count;
    return at;
  }

  void put(char c) {
    room(1);
    buffer_[size_++] = c;
  }

  // Two digits of a value of 0 to 99, at `at`.
  static void twoDigits(char* at, int value) { std::memcpy(at, kDigitPairs + 2 * value, 2); }
  // The `length` characters written at `from` once more, at the end: a figure that a row repeats.
  void repeat(std::size_t from, std::size_t length) {
    room(length);
    std::memcpy(buffer_.get() + size_, buffer_.get() + from, length);
    size_ += length;
  }

  // A literal: its length is known here, so the copy is a few moves.
  template <std::size_t N>
  void put(const char (&literal)[N]) {
    std::memcpy(extend(N - 1), literal, N - 1);
  }
  void put(std::string_view text) {
    room(text.size());
    std::memcpy(buffer_.get() + size_, text.data(), text.size());
    size_ += text.size();
  }
  // "%" PRId64.
  void putInt(std::int64_t value) {
    // The usual count of seconds, units or lines: up to eight digits, written two at a time.
    if (value >= 0 && value < 100000000) {
      auto rest = static_cast<std::uint32_t>(value);
      const std::size_t digits = digitsOf(rest);
      char* at = extend(digits) + digits;
      for (; rest >= 100; rest /= 100) {
        at -= 2;
        std::memcpy(at, kDigitPairs + 2 * (rest % 100), 2);
      }
      if (rest >= 10) {
        std::memcpy(at - 2, kDigitPairs + 2 * rest, 2);
      } else {
        at[-1] = static_cast<char>('0' + rest);
      }
      return;
    }
    room(24);
    size_ = static_cast<std::size_t>(std::to_chars(buffer_.get() + size_, buffer_.get() + size_ + 24, value).ptr -
                                     buffer_.get());
  }
  // "%02d" and "%04d": the usual field of two or four digits at once, any other the long way.
  void putPadded(int value, int width) {
    if (width == 2 && value >= 0 && value < 100) {
      room(2);
      putTwoDigits(value);
      return;
    }
    if (width == 4 && value >= 0 && value < 10000) {
      room(4);
      putTwoDigits(value / 100);
      putTwoDigits(value % 100);
      return;
    }
    putPaddedSlowly(value, width);
  }
  // "%.<precision>f".
  void putFixed(double value, int precision);

  // The fields of a table's columns. Each is put as its printf conversion of a constant width puts
  // it: a text shorter than the width gets blanks, a longer one is kept whole (or cut, where the
  // conversion has a precision).
  // The text from `from` to the end, moved right within `width` characters, blanks before it.
  void alignRight(std::size_t from, int width);
  // "%*s".
  void putRight(std::string_view text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
      putBlanks(static_cast<std::size_t>(width) - text.size());
    }
    put(text);
  }
  // "%-*.*s" of one width for both: the text cut to `width` characters, blanks after it.
  void putLeft(std::string_view text, int width);
  // "%*" PRId64.
  void putIntRight(std::int64_t value, int width) {
    if (value >= 0 && value < 100000000) {
      const std::size_t digits = digitsOf(static_cast<std::uint32_t>(value));
      if (width > 0 && digits < static_cast<std::size_t>(width)) putBlanks(static_cast<std::size_t>(width) - digits);
      putInt(value);
      return;
    }
    const std::size_t from = size_;
    putInt(value);
    alignRight(from, width);
  }
  // "%*.*f".
  void putFixedRight(double value, int width, int precision);
  // Room for the text of an amount that putFixed writes without printf: a sign, 16 digits, a point
  // and 3 decimals.
  static constexpr std::size_t kQuickFixedRoom = 24;
  // `count` blanks.
  void putBlanks(std::size_t count) { std::memset(extend(count), ' ', count); }

 private:
  // The digits of a value below 10^8.
  static std::size_t digitsOf(std::uint32_t value) {
    return value < 10 ? 1
           : value < 100 ? 2
           : value < 1000 ? 3
           : value < 10000 ? 4
           : value < 100000 ? 5
           : value < 1000000 ? 6
           : value < 10000000 ? 7
                              : 8;
  }
  void room(std::size_t wanted) {
    if (size_ + wanted > capacity_) grow(wanted);
  }
  void putTwoDigits(int value) {
    std::memcpy(buffer_.get() + size_, kDigitPairs + 2 * value, 2);
    size_ += 2;
  }
  void grow(std::size_t wanted);
  void putPaddedSlowly(int value, int width);

  std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(512);
  std::size_t capacity_ = 512;
  std::size_t size_ = 0;
};

}  // namespace telmony
