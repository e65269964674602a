// Text formatting: printf into a string of any length, and the quick appenders that rows written
// once per connection use instead, with the same text as the printf conversions they name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace telmony {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "%" PRId64.
void appendInt(std::string& text, std::int64_t value);

// "%0<width>d": at least `width` characters, zeros after a sign.
void appendPadded(std::string& text, int value, int width);

// "%.<precision>f".
void appendFixed(std::string& text, double value, int precision);

}  // namespace telmony
