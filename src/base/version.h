// The program's version, as the build names it.
#pragma once

#include <string_view>

namespace telmony {

inline constexpr std::string_view kVersion = TELMONY_VERSION;

}  // namespace telmony
