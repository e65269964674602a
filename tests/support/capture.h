// Capturing what a piece of code prints, for tests of messages and reports.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace telmony {

// What `action` writes to the error stream.
inline std::string errorsOf(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  action();
  return testing::internal::GetCapturedStderr();
}

}  // namespace telmony
