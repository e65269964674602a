/*
 * Pins how listText joins none to four items, an empty one among them.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace telmony {
namespace {

TEST(ListText, JoinsWithCommasAndTheLastWordBeforeTheLastItem) {
  const struct {
    std::vector<std::string> items;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{"a"}, "a"},
      {{"a", "b"}, "a or b"},
      {{"a", "b", "c"}, "a, b or c"},
      {{"a", "", "c", "d"}, "a, , c or d"},
  };
  // The expected text doubles as the failure message, to tell the cases apart.
  for (const auto& c : cases) EXPECT_EQ(listText(c.items, " or "), c.text) << c.text;
}

}  // namespace
}  // namespace telmony
