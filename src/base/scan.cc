#include "base/scan.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace telmony {

namespace {

// The white space of the standard scanner in the "C" locale.
constexpr bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Cursor {
  const std::string& subject;
  std::size_t position = 0;

  bool atEnd() const { return position >= subject.size(); }
  char peek() const { return subject[position]; }
  void skipSpace() {
    while (!atEnd() && isScanSpace(peek())) ++position;
  }
};

enum class Conversion { kStored, kFailed, kIntOutOfRange };

Conversion scanWord(Cursor& cursor, std::string& word) {
  const std::size_t start = cursor.position;
  while (!cursor.atEnd() && !isScanSpace(cursor.peek())) ++cursor.position;
  word.assign(cursor.subject, start, cursor.position - start);
  return Conversion::kStored;
}

// "%d": an optional sign and at least one decimal digit. The digits are counted against the int
// range here instead of being handed to the library scanner, whose result for a number that does
// not fit is undefined.
Conversion scanInt(Cursor& cursor, int& value) {
  bool negative = false;
  if (cursor.peek() == '+' || cursor.peek() == '-') {
    negative = cursor.peek() == '-';
    ++cursor.position;
  }
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
  std::int64_t magnitude = 0;
  bool anyDigit = false;
  bool tooLarge = false;
  while (!cursor.atEnd() && isDigit(cursor.peek())) {
    anyDigit = true;
    if (!tooLarge) {
      magnitude = magnitude * 10 + (cursor.peek() - '0');
      tooLarge = magnitude > kLimit;
    }
    ++cursor.position;
  }
  if (!anyDigit) return Conversion::kFailed;
  if (tooLarge || (!negative && magnitude == kLimit)) return Conversion::kIntOutOfRange;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return Conversion::kStored;
}

// "%lf": the library scanner decides which characters form the number (its rules for partial
// exponents, hexadecimal forms, "nan" and "inf" are kept exactly). A number too large for a double
// is recognised first with strtod, which defines that case, and becomes an infinity.
Conversion scanDouble(Cursor& cursor, double& value) {
  const char* start = cursor.subject.c_str() + cursor.position;
  char* probeEnd = nullptr;
  errno = 0;
  const double probe = std::strtod(start, &probeEnd);
  if (probeEnd != start && errno == ERANGE && std::isinf(probe)) {
    value = probe;
    cursor.position += static_cast<std::size_t>(probeEnd - start);
    return Conversion::kStored;
  }
  double scanned = 0.0;
  int used = 0;
  if (std::sscanf(start, "%lf%n", &scanned, &used) < 1) return Conversion::kFailed;
  value = scanned;
  cursor.position += static_cast<std::size_t>(used);
  return Conversion::kStored;
}

}  // namespace

ScanResult scanText(std::string_view text, std::string_view format, std::initializer_list<ScanTarget> targets) {
  const std::string subject(text.substr(0, text.find('\0')));
  Cursor cursor{subject};
  ScanResult result;
  const ScanTarget* target = targets.begin();
  for (std::size_t f = 0; f < format.size(); ++f) {
    if (isScanSpace(format[f])) {
      cursor.skipSpace();
      continue;
    }
    if (format[f] != '%') {
      if (cursor.atEnd() || cursor.peek() != format[f]) return result;
      ++cursor.position;
      continue;
    }
    if (++f < format.size() && format[f] == 'l') ++f;
    if (f >= format.size() || target == targets.end()) return result;
    const char kind = format[f];
    if (kind == 'n') {
      *std::get<std::size_t*>(*target++) = cursor.position;
      continue;
    }
    cursor.skipSpace();
    if (cursor.atEnd()) return result;
    Conversion outcome = Conversion::kFailed;
    switch (kind) {
      case 's': outcome = scanWord(cursor, *std::get<std::string*>(*target)); break;
      case 'd': outcome = scanInt(cursor, *std::get<int*>(*target)); break;
      case 'f': outcome = scanDouble(cursor, *std::get<double*>(*target)); break;
      default: break;
    }
    if (outcome == Conversion::kIntOutOfRange) result.intOutOfRange = true;
    if (outcome != Conversion::kStored) return result;
    ++target;
    ++result.values;
  }
  return result;
}

}  // namespace telmony
