#include "io/system_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace telmony {
namespace {

// TZ as the machine's zone, a leading ':' as the C library reads it; a fixed machine in its place
// while it lives, the machine's own again after it.
TEST(SystemTime, TheMachinesZoneIsTzAndAFixedMachineStandsInForIt) {
  const char* before = std::getenv("TZ");
  const std::optional<std::string> kept = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
  const struct {
    const char* tz;
    std::optional<std::string> zone;
  } cases[] = {{":Europe/Berlin", "Europe/Berlin"}, {"Asia/Tokyo", "Asia/Tokyo"}, {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    if (c.tz != nullptr) {
      ::setenv("TZ", c.tz, 1);
    } else {
      ::unsetenv("TZ");
    }
    EXPECT_EQ(systemTime().zoneName(), c.zone) << (c.tz != nullptr ? c.tz : "(unset)");
    {
      const FixedSystemTime machine(86400, "America/New_York");
      const ScopedSystemTime fixed(machine);
      EXPECT_EQ(systemTime().now(), 86400);
      EXPECT_EQ(systemTime().zoneName(), "America/New_York");
    }
    EXPECT_EQ(systemTime().zoneName(), c.zone);
  }
  if (kept) {
    ::setenv("TZ", kept->c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  // The machine's own clock, whatever day it shows.
  EXPECT_LE(std::llabs(systemTime().now() - static_cast<std::int64_t>(std::time(nullptr))), 2);
}

}  // namespace
}  // namespace telmony
