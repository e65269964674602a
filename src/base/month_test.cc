#include "base/month.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmony {
namespace {

TEST(MonthText, TheRestThatIsNotReadIsKept) {
  struct Case {
    std::string text;
    std::string unread;
  };
  const std::vector<Case> cases = {
      {"4", ""},       {"4.98", ""},      {" 4.1998", ""}, {"4/98", "/98"},
      {"4 98", " 98"}, {"4.98x", "x"},    {"4.", "."},     {"april", "april"},
  };
  for (const Case& c : cases) EXPECT_EQ(unreadMonthText(c.text), c.unread) << c.text;
}

}  // namespace
}  // namespace telmony
