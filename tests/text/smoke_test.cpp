// SPDX-License-Identifier: BSD-2-Clause
#include <gtest/gtest.h>

#include "documents.h"

namespace samna::test {
namespace {

// Builds a one-paragraph document in memory, opens it, and checks that a single read call returns
// 0 and gives the section, attribute, indent, text and break calls in exactly this order.
TEST(Smoke, ReadsOneParagraph) {
  writer::Records records;
  records.bodyStart().text("Hello\x11").end();
  Session s(document(records));
  ASSERT_EQ(s.open(), 0);
  EXPECT_EQ(s.read(), 0);
  EXPECT_EQ(s.text(),
            "section 0\n"
            "attr 2 off\nattr 4 off\nattr 5 off\nattr 11 off\nattr 10 off\n"
            "indents 0 0 0\n"
            "text \"Hello\"\n"
            "break 1\n"
            "break 2\n");
}

}  // namespace
}  // namespace samna::test
