#include "accounting/log_line.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/arith.h"
#include "base/calendar.h"
#include "base/format.h"
#include "base/text.h"

namespace telmony {

namespace {

// White space as the formatted scanner knows it in the C locale: blank, and tab to carriage return.
constexpr bool isSpace(char c) { return c == ' ' || static_cast<unsigned char>(c) - 9u <= 4u; }

constexpr bool isDigit(char c) { return static_cast<unsigned char>(c) - static_cast<unsigned>('0') <= 9u; }

constexpr int kUnbounded = 0;

// Reads one "%d" (of width `Width`, or kUnbounded) the way the formatted scanner does: white space
// is skipped first and not counted, then an optional sign and the digits together take at most
// `Width` characters. Returns the position behind the number, or nullptr when there is no number
// or it does not fit in an int (such a line is unusable). Positions are passed by value so that
// they stay in registers.
template <int Width>
const char* scanInt(const char* p, const char* end, int& value) {
  while (p != end && isSpace(*p)) ++p;
  // The usual case, a field written with all its digits, gives the same value the quick way.
  if constexpr (Width == 2 || Width == 4) {
    if (end - p >= Width) {
      int quick = 0;
      int i = 0;
      for (; i < Width && isDigit(p[i]); ++i) quick = quick * 10 + (p[i] - '0');
      if (i == Width) {
        value = quick;
        return p + Width;
      }
    }
  }
  if constexpr (Width == kUnbounded) {
    // Up to nine digits without a sign always fit in an int.
    if (p != end && isDigit(*p)) {
      const char* q = p;
      const char* const limit = end - q > 9 ? q + 9 : end;
      int quick = 0;
      for (; q != limit && isDigit(*q); ++q) quick = quick * 10 + (*q - '0');
      if (q == end || !isDigit(*q)) {
        value = quick;
        return q;
      }
    }
  }
  const char* const stop = Width != kUnbounded && end - p > Width ? p + Width : end;
  bool negative = false;
  if (p != stop && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const digits = p;
  std::int64_t magnitude = 0;
  for (; p != stop && isDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    // Only an unbounded width can reach past an int; stop before the sum itself could overflow.
    if (Width == kUnbounded && magnitude > std::int64_t{INT_MAX} + 1) return nullptr;
  }
  if (p == digits) return nullptr;
  if (Width == kUnbounded && !negative && magnitude > INT_MAX) return nullptr;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return p;
}

// The position behind the character c at p, or nullptr.
const char* matchChar(const char* p, const char* end, char c) {
  return p != nullptr && p != end && *p == c ? p + 1 : nullptr;
}

// "%2d<separator>%2d<separator>%<lastWidth>d", as in "DATE %2d.%2d.%4d" behind the keyword.
template <int LastWidth>
bool scanTriple(const char* p, const char* end, char separator, int& first, int& second, int& third) {
  p = matchChar(scanInt<2>(p, end, first), end, separator);
  if (p == nullptr) return false;
  p = matchChar(scanInt<2>(p, end, second), end, separator);
  return p != nullptr && scanInt<LastWidth>(p, end, third) != nullptr;
}

// "%d min, %d sec" behind the keyword: a blank in the format matches any run of white space,
// none included; the text behind the second number is not examined.
bool scanDuration(const char* p, const char* end, int& minutes, int& seconds) {
  p = scanInt<kUnbounded>(p, end, minutes);
  if (p == nullptr) return false;
  while (p != end && isSpace(*p)) ++p;
  for (const char c : {'m', 'i', 'n', ','}) p = matchChar(p, end, c);
  return p != nullptr && scanInt<kUnbounded>(p, end, seconds) != nullptr;
}

bool startsWith(const char* p, const char* end, std::string_view word) {
  return static_cast<std::size_t>(end - p) >= word.size() && std::memcmp(p, word.data(), word.size()) == 0;
}

struct Keywords {
  const char* date = nullptr;
  const char* start = nullptr;
  const char* end = nullptr;
  const char* duration = nullptr;

  bool complete() const { return date != nullptr && start != nullptr && end != nullptr && duration != nullptr; }

  // Notes the keywords that begin at p, unless an earlier occurrence was already noted.
  void check(const char* p, const char* lineEnd) {
    switch (*p) {
      case 'D':
        if (date == nullptr && startsWith(p, lineEnd, log_layout::kDate)) date = p;
        if (duration == nullptr && startsWith(p, lineEnd, log_layout::kDuration)) duration = p;
        break;
      case 'S':
        if (start == nullptr && startsWith(p, lineEnd, log_layout::kStart)) start = p;
        break;
      case 'E':
        if (end == nullptr && startsWith(p, lineEnd, log_layout::kEnd)) end = p;
        break;
      default:
        break;
    }
  }
};

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kLowSevens = 0x7F7F7F7F7F7F7F7F;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// The high bit of every byte of the word that equals c, exactly (no carry crosses a byte).
constexpr std::uint64_t bytesEqual(std::uint64_t word, char c) {
  const std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
  return ~(((x & kLowSevens) + kLowSevens) | x) & kHighBits;
}

// One pass over the line finds the first occurrence of each keyword. Eight bytes at a time are
// tested for the keywords' first letters, so that the plain text between the fields costs little.
Keywords findKeywords(const char* begin, const char* end) {
  Keywords found;
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8 && !found.complete(); p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      for (std::uint64_t candidates = bytesEqual(word, 'D') | bytesEqual(word, 'S') | bytesEqual(word, 'E');
           candidates != 0; candidates &= candidates - 1) {
        found.check(p + std::countr_zero(candidates) / 8, end);
      }
    }
  }
  for (; p != end && !found.complete(); ++p) found.check(p, end);
  return found;
}

// Lines as the dial-up program writes them begin "DATE dd.mm.yyyy START hh:mm:ss END hh:mm:ss
// DURATION". In such a line the first occurrence of each keyword is where the layout puts it (no
// other D, S or E stands before it), and every number of DATE, START and END is written with all
// its digits, so the fields can be read at fixed places. The layout is checked eight bytes at a
// time: the literal bytes must match exactly, the others must be digits.
constexpr std::string_view kUsualLayout = log_layout::kUsual;
constexpr std::size_t kUsualWords = (kUsualLayout.size() + 7) / 8;

struct LayoutWords {
  std::array<std::uint64_t, kUsualWords> literal{};      // the literal bytes, 0 elsewhere
  std::array<std::uint64_t, kUsualWords> literalMask{};  // 0xFF on literal bytes
  std::array<std::uint64_t, kUsualWords> digitHigh{};    // 0x80 on digit bytes
};

constexpr LayoutWords usualLayoutWords() {
  LayoutWords words;
  // Bytes behind the layout, up to the end of the last word, are not examined.
  for (std::size_t i = 0; i < kUsualLayout.size(); ++i) {
    const std::size_t shift = 8 * (i % 8);
    if (kUsualLayout[i] == '0') {
      words.digitHigh[i / 8] |= std::uint64_t{0x80} << shift;
    } else {
      words.literal[i / 8] |= std::uint64_t{static_cast<unsigned char>(kUsualLayout[i])} << shift;
      words.literalMask[i / 8] |= std::uint64_t{0xFF} << shift;
    }
  }
  return words;
}

constexpr LayoutWords kLayoutWords = usualLayoutWords();

// The high bit of every byte of the word that is not a digit, exactly (no carry crosses a byte).
constexpr std::uint64_t nonDigits(std::uint64_t word) {
  const std::uint64_t x = word ^ (kOnes * '0');
  return (((x & kLowSevens) + kOnes * 0x76) | x) & kHighBits;
}

// readPlainDigits for text that cannot be read a word at a time.
const char* readDigitsOneByOne(const char* p, const char* end, int& value) {
  const char* const limit = end - p > 9 ? p + 9 : end;
  const char* q = p;
  int digits = 0;
  for (; q != limit && isDigit(*q); ++q) digits = digits * 10 + (*q - '0');
  if (q == p || (q != end && isDigit(*q))) return nullptr;
  value = digits;
  return q;
}

// Up to nine digits at p, ended by a non-digit or the end: the value "%d" reads there without
// skipping white space. Returns the position behind them, or nullptr when the field is anything
// else (no digit, a sign, ten digits or more), which the general scan then reads. `begin` is the
// start of the text that holds p.
inline const char* readPlainDigits(const char* begin, const char* p, const char* end, int& value) {
  // One to seven digits followed by a non-digit, all within a word, are read at once: the digit
  // values are moved to the top of the word and combined pairwise (tens, hundreds, ten thousands).
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t word;
    if (p == end) return nullptr;
    if (end - p >= 8) {
      std::memcpy(&word, p, sizeof word);
    } else if (end - begin >= 8) {
      // Near the end of the text the word that ends with it is taken, its bytes before p shifted
      // out: the bytes past the end read as NUL, which is no digit.
      std::memcpy(&word, end - 8, sizeof word);
      word >>= 8 * (8 - (end - p));
    } else {
      return readDigitsOneByOne(p, end, value);
    }
    const int count = std::countr_zero(nonDigits(word)) / 8;
    if (count == 0) return nullptr;
    if (count == 8) return readDigitsOneByOne(p, end, value);
    std::uint64_t v = (word ^ (kOnes * '0')) << (64 - 8 * count);
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FF;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFF;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFF;
    value = static_cast<int>(v);
    return p + count;
  } else {
    (void)begin;
    return readDigitsOneByOne(p, end, value);
  }
}

// The duration as the dial-up program writes it, " 18 min, 58 sec": one blank, plain digits,
// " min, " and plain digits. What the general scan reads from such text, read directly; any
// other text goes the general way from the start.
bool scanUsualDuration(const char* begin, const char* p, const char* end, int& minutes, int& seconds) {
  constexpr std::string_view kMiddle = log_layout::kDurationMiddle;
  if (p == end || *p != ' ') return scanDuration(p, end, minutes, seconds);
  const char* q = readPlainDigits(begin, p + 1, end, minutes);
  if (q == nullptr || static_cast<std::size_t>(end - q) < kMiddle.size() ||
      std::memcmp(q, kMiddle.data(), kMiddle.size()) != 0 ||
      readPlainDigits(begin, q + kMiddle.size(), end, seconds) == nullptr) {
    return scanDuration(p, end, minutes, seconds);
  }
  return true;
}

// The bits in which word I of the line differs from the usual layout: literal bytes that are
// not the layout's, and digit places that hold no digit.
template <std::size_t I>
std::uint64_t layoutDifference(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p + 8 * I, sizeof word);
  return ((word & kLayoutWords.literalMask[I]) ^ kLayoutWords.literal[I]) |
         (nonDigits(word) & kLayoutWords.digitHigh[I]);
}

// Words 1 to the last; word 0 is tested first and on its own.
template <std::size_t... I>
std::uint64_t layoutDifferencesAfterTheFirstWord(const char* p, std::index_sequence<I...>) {
  return (layoutDifference<I + 1>(p) | ...);
}

// A line too short for whole words goes the general way, with the same result.
bool hasUsualLayout(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    if (static_cast<std::size_t>(end - p) < kUsualWords * 8) return false;
    // A line of another layout nearly always differs in its first word ("DATE 1.4", other text);
    // the other words are tested together, so that a usual line costs two branches.
    if (layoutDifference<0>(p) != 0) return false;
    return layoutDifferencesAfterTheFirstWord(p, std::make_index_sequence<kUsualWords - 1>()) == 0;
  } else {
    if (static_cast<std::size_t>(end - p) < kUsualLayout.size()) return false;
    for (std::size_t i = 0; i < kUsualLayout.size(); ++i) {
      if (kUsualLayout[i] == '0' ? !isDigit(p[i]) : p[i] != kUsualLayout[i]) return false;
    }
    return true;
  }
}

bool readUsualLayout(const char* p, const char* end, ConnectionFields& fields) {
  if (!hasUsualLayout(p, end)) return false;
  const auto two = [p](std::size_t at) { return (p[at] - '0') * 10 + (p[at + 1] - '0'); };
  fields.day = two(5);
  fields.month = two(8);
  fields.year = two(11) * 100 + two(13);
  fields.startHour = two(22);
  fields.startMinute = two(25);
  fields.startSecond = two(28);
  fields.endHour = two(35);
  fields.endMinute = two(38);
  fields.endSecond = two(41);
  return true;
}

}  // namespace

std::string connectionLineOf(const ConnectionFields& f) {
  // Every field of the usual layout with all its digits, so that the reader's fixed places hold.
  return concat({log_layout::kDate,
                 formatText(" %02d.%02d.%04d ", f.day, f.month, f.year),
                 log_layout::kStart,
                 formatText(" %02d:%02d:%02d ", f.startHour, f.startMinute, f.startSecond),
                 log_layout::kEnd,
                 formatText(" %02d:%02d:%02d ", f.endHour, f.endMinute, f.endSecond),
                 log_layout::kDuration,
                 formatText(" %d", f.durationMinutes),
                 log_layout::kDurationMiddle,
                 formatText("%d", f.durationSeconds),
                 log_layout::kDurationEnd});
}

ConnectionFields recordedConnectionFields(const LocalClock& start, const LocalClock& end, long long seconds) {
  ConnectionFields fields;
  fields.day = start.day;
  fields.month = start.month;
  fields.year = start.year;
  fields.startHour = start.hour;
  fields.startMinute = start.minute;
  fields.startSecond = start.second;
  fields.endHour = end.hour;
  fields.endMinute = end.minute;
  fields.endSecond = end.second;
  fields.durationMinutes = static_cast<int>(seconds / 60);
  fields.durationSeconds = static_cast<int>(seconds % 60);
  return fields;
}

ConnectionFields connectionFieldsOf(std::int64_t start, std::int64_t seconds) {
  constexpr std::int64_t kLongest = std::int64_t{INT_MAX} * 60 + 59;
  seconds = std::min(seconds, kLongest);
  const CivilDate date = civilDate(floorDiv(start, kSecondsPerDay));
  const std::int64_t startClock = floorMod(start, kSecondsPerDay);
  const std::int64_t endClock = floorMod(start + seconds, kSecondsPerDay);
  return {.day = date.day,
          .month = date.month,
          .year = static_cast<int>(date.year),
          .startHour = static_cast<int>(startClock / 3600),
          .startMinute = static_cast<int>(startClock / 60 % 60),
          .startSecond = static_cast<int>(startClock % 60),
          .endHour = static_cast<int>(endClock / 3600),
          .endMinute = static_cast<int>(endClock / 60 % 60),
          .endSecond = static_cast<int>(endClock % 60),
          .durationMinutes = static_cast<int>(seconds / 60),
          .durationSeconds = static_cast<int>(seconds % 60)};
}

namespace {

// The fields of a line of any other layout, found by their keywords. Apart from the usual layout's
// reading, which then needs fewer registers kept for it.
[[gnu::noinline]] bool readOtherLayout(const char* begin, const char* end, ConnectionFields& fields) {
  if (const void* nul = std::memchr(begin, '\0', static_cast<std::size_t>(end - begin))) {
    end = static_cast<const char*>(nul);
  }
  const Keywords keywords = findKeywords(begin, end);
  if (!keywords.complete()) return false;
  return scanTriple<4>(keywords.date + 4, end, '.', fields.day, fields.month, fields.year) &&
         scanTriple<2>(keywords.start + 5, end, ':', fields.startHour, fields.startMinute, fields.startSecond) &&
         scanTriple<2>(keywords.end + 3, end, ':', fields.endHour, fields.endMinute, fields.endSecond) &&
         scanDuration(keywords.duration + 8, end, fields.durationMinutes, fields.durationSeconds);
}

}  // namespace

bool readConnectionFields(std::string_view line, ConnectionFields& fields) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  // The usual layout holds no NUL, and the duration's scan stops at a NUL exactly as it stops at
  // the end of the line (a NUL is no white space, digit, sign or literal), so only the general
  // way needs the line cut at its first NUL.
  if (readUsualLayout(begin, end, fields)) {
    return scanUsualDuration(begin, begin + kUsualLayout.size(), end, fields.durationMinutes, fields.durationSeconds);
  }
  return readOtherLayout(begin, end, fields);
}

}  // namespace telmony
