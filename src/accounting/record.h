// Connection lines of a host log and the records they give for the report month.
#pragma once

#include <cstdint>
#include <string_view>

namespace telmony {

// One connection of the report month. Seconds count from Sunday 00:00:00 of a week; days count
// from 1 January of the report year.
struct ConnectionRecord {
  std::int64_t startSecond = 0;  // 0 to 604799
  std::int64_t endSecond = 0;    // from the same Sunday as startSecond; may pass 604799
  std::int64_t startDay = 0;
  std::int64_t endDay = 0;
};

// True when the line describes a connection that touches the report month; the record is then
// filled, clipped to the month. Prints nothing.
bool parseConnectionLine(std::string_view line, ConnectionRecord& record, int month, int year);

}  // namespace telmony
