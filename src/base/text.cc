/*
 * Joins items into a sentence and escapes control characters, each result built as a new string.
 */
#include "base/text.h"

#include <algorithm>

namespace telmony {

namespace {

bool isShownEscaped(char c) {
  // Where char is signed, a byte from 0x80 up would be negative and pass as below 0x20; unsigned,
  // it stays unescaped.
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7f;
}

}  // namespace

std::string listText(std::span<const std::string> items, std::string_view last) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The separator goes before its item: of three, the second gets ", " and the third `last`.
    if (i > 0) text += i + 1 == items.size() ? last : ", ";
    text += items[i];
  }
  return text;
}

std::string printableText(std::string_view text) {
  if (std::none_of(text.begin(), text.end(), isShownEscaped)) return std::string(text);
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size() + 8);
  for (const char c : text) {
    if (!isShownEscaped(c)) {
      shown += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    shown += "\\x";
    // High half first: 0x1b gives "1", then "b".
    shown += kDigits[byte >> 4];
    shown += kDigits[byte & 0xf];
  }
  return shown;
}

}  // namespace telmony
