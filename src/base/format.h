// printf into a string of any length.
#pragma once

#include <string>

namespace telmony {

std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace telmony
