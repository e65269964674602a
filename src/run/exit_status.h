// The exit statuses of every mode.
#pragma once

namespace telmony {

// Everything done (a check without findings), something not done or found, a call that cannot be run.
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusFailure = 1;
inline constexpr int kStatusUsage = 2;

}  // namespace telmony
