// Small text helpers shared by every reader of the configuration, the logs and the command line.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace telmony {

// Lowering maps only the letters A to Z onto a to z; every other byte stays as it is.
constexpr char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = lowerAscii(c);
  return result;
}

// The pieces one after the other. Built by appending into a string of the final size, which also
// keeps g++ 12 at -O3 from warning falsely about overlapping copies in "literal" + std::string.
inline std::string concat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (std::string_view piece : pieces) size += piece.size();
  std::string result;
  result.reserve(size);
  for (std::string_view piece : pieces) result.append(piece);
  return result;
}

// The items as a sentence lists them: "a", "a or b", "a, b or c" where `last` is " or ".
std::string listText(std::span<const std::string> items, std::string_view last);

// A name or path as a message on a terminal shows it: every control character but the tab and the
// line feed (the bytes below 0x20, and 0x7F) as \xNN, so that a name read from a file cannot steer
// the terminal or hide part of a line. Every other byte stays as it is: a text without control
// characters comes back unchanged.
std::string printableText(std::string_view text);

// A byte that no text file holds: the control characters but tab, line feed, vertical tab, form
// feed, carriage return and the end-of-file mark 0x1A, and DEL.
constexpr bool isBinaryByte(unsigned char byte) {
  return (byte < 0x20 && !(byte >= 0x09 && byte <= 0x0D) && byte != 0x1A) || byte == 0x7F;
}

// What a parser sees of a line: its text up to the first NUL byte, if any.
constexpr std::string_view visibleText(std::string_view line) { return line.substr(0, line.find('\0')); }

}  // namespace telmony
