#include "io/spool.h"

#include <gtest/gtest.h>

#include <string>

#include "io/writer.h"

namespace telmony {
namespace {

std::string copied(Spool& spool) {
  StringWriter out;
  spool.copyTo(out.writer());
  EXPECT_EQ(out.writer().error(), 0);
  return out.text();
}

TEST(Spool, GivesBackWhatWasAddedInOrderAndStartsEmptyAgain) {
  // Lines of a log far longer than the spool's read buffer, and an empty spool.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "connection line " + std::to_string(i) + "\n";
  Spool spool;
  spool.restart();
  EXPECT_EQ(copied(spool), "");
  for (const std::string& text : {std::string("first\n"), many, std::string("last\n")}) {
    spool.restart();
    spool.add(text);
    spool.add("end\n");
    EXPECT_EQ(copied(spool), text + "end\n");
  }
  spool.restart();
  spool.add("dropped\n");
  spool.restart();
  spool.add("kept\n");
  EXPECT_EQ(copied(spool), "kept\n") << "a restart drops what the spool held";
}

}  // namespace
}  // namespace telmony
