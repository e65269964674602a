/*
 * Answers for the current moment and zone through one shared pointer, which starts at the
 * machine's own clock and TZ. A ScopedSystemTime swaps the pointer and its destructor puts back
 * the one it found, so nested ones must end in reverse order.
 */
#include "io/system_time.h"

#include <chrono>
#include <cstdlib>
#include <string_view>

namespace telmony {

namespace {

class MachineTime final : public SystemTime {
 public:
  std::int64_t now() const override {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  std::optional<std::string> zoneName() const override {
    const char* variable = std::getenv("TZ");
    // A TZ that is set but empty gives an empty name, not nothing.
    if (variable == nullptr) return std::nullopt;
    std::string_view name(variable);
    if (name.starts_with(':')) name.remove_prefix(1);
    return std::string(name);
  }
};

const MachineTime kMachine;
const SystemTime* current = &kMachine;

}  // namespace

const SystemTime& systemTime() { return *current; }

ScopedSystemTime::ScopedSystemTime(const SystemTime& time) : previous_(current) { current = &time; }

ScopedSystemTime::~ScopedSystemTime() { current = previous_; }

}  // namespace telmony
