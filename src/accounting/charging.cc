#include "accounting/charging.h"

namespace telmony {

// Placeholder until the charging lands.
MinuteSplit splitMinute(std::int64_t seconds) { return {seconds / 60, static_cast<int>(seconds % 60)}; }
void chargeSeconds(HostUsage&, ConnectionCharge&, std::int64_t, std::int64_t, int, int, const TariffPlan&) {}
void chargeConnection(const ConnectionRecord&, const TariffPlan&, HostUsage&) {}

}  // namespace telmony
