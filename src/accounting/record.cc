#include "accounting/record.h"

namespace telmony {

// Placeholder until the log records land.
bool parseConnectionLine(std::string_view, ConnectionRecord&, int, int) { return false; }

}  // namespace telmony
