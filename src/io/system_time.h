// What the program asks of the system about time: the current moment and the zone whose clock the
// machine follows. The report asks through systemTime(), so that a test can put a machine of its
// own in place (ScopedSystemTime) and fix the date and the zone, as if the machine's were those.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace telmony {

class SystemTime {
 public:
  virtual ~SystemTime() = default;
  // The current moment, in seconds since 1 January 1970 (universal time).
  virtual std::int64_t now() const = 0;
  // The name of the zone that the local time follows as TZ names it (":Europe/Berlin" read as
  // "Europe/Berlin"); nothing where TZ is not set, and the zone is that of /etc/localtime.
  virtual std::optional<std::string> zoneName() const = 0;
};

// The machine's own clock and TZ, unless a test put another in place.
const SystemTime& systemTime();

// A machine whose clock stands at one moment and whose zone has one name.
class FixedSystemTime final : public SystemTime {
 public:
  FixedSystemTime(std::int64_t now, std::optional<std::string> zoneName) : now_(now), zone_(std::move(zoneName)) {}
  std::int64_t now() const override { return now_; }
  std::optional<std::string> zoneName() const override { return zone_; }

 private:
  std::int64_t now_;
  std::optional<std::string> zone_;
};

// Puts `time` in place of the machine's for its lifetime; `time` must outlive it.
class ScopedSystemTime {
 public:
  explicit ScopedSystemTime(const SystemTime& time);
  ~ScopedSystemTime();
  ScopedSystemTime(const ScopedSystemTime&) = delete;
  ScopedSystemTime& operator=(const ScopedSystemTime&) = delete;

 private:
  const SystemTime* previous_;
};

}  // namespace telmony
