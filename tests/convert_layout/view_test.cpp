// SPDX-License-Identifier: BSD-2-Clause
// What samna view makes of its settings: escapes or none, the line width, the pager.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "view_pager.h"
#include "view_terminal.h"

namespace samna::cli {
namespace {

// Checks the color, width and pager decisions through functions that take their settings as
// arguments, so those cases need neither a real terminal nor a changed environment. The program
// lookup is the one check that touches the file system, using a scratch folder it makes and
// removes.
TEST(ViewColor, ChoiceThenNoColorThenTheTerminal) {
  const struct {
    ColorChoice choice;
    const char *noColor;
    const char *term;
    bool toTerminal;
    bool escapes;
  } cases[] = {
      {ColorChoice::kAuto, nullptr, "xterm", true, true}, {ColorChoice::kAuto, nullptr, "xterm", false, false},
      {ColorChoice::kAuto, nullptr, "dumb", true, false}, {ColorChoice::kAuto, nullptr, nullptr, true, false},
      {ColorChoice::kAuto, nullptr, "", true, false},     {ColorChoice::kAuto, "1", "xterm", true, false},
      {ColorChoice::kAuto, "", "xterm", true, true},  // NO_COLOR set but empty counts as unset
      {ColorChoice::kAlways, "1", "dumb", false, true},   {ColorChoice::kNever, nullptr, "xterm", true, false},
  };
  for (const auto &c : cases) {
    // A null char pointer must not be streamed, and writing (unset) also tells an unset variable
    // from an empty one.
    EXPECT_EQ(useEscapes(c.choice, c.noColor, c.term, c.toTerminal), c.escapes)
        << static_cast<int>(c.choice) << " NO_COLOR=" << (c.noColor ? c.noColor : "(unset)")
        << " TERM=" << (c.term ? c.term : "(unset)") << " terminal=" << c.toTerminal;
  }
  EXPECT_EQ(colorChoiceOf("always"), ColorChoice::kAlways);
  EXPECT_EQ(colorChoiceOf("colour"), std::nullopt);
}

TEST(ViewWidth, TheTerminalOnlyWhenNarrower) {
  // With a first argument of 0 the second is taken only when narrow: 40 gives 40, while 75 and 200
  // give 0. A nonzero first argument wins, so 100 stands against 40.
  EXPECT_EQ(viewWidth(0, 0), 0u);
  EXPECT_EQ(viewWidth(0, 200), 0u);
  EXPECT_EQ(viewWidth(0, 75), 0u);
  EXPECT_EQ(viewWidth(0, 40), 40u);
  EXPECT_EQ(viewWidth(100, 40), 100u);
}

TEST(ViewPager, ChosenAsGitChoosesIt) {
  EXPECT_EQ(choosePager(nullptr, true).argv, (std::vector<std::string>{"less"}));
  EXPECT_TRUE(choosePager(nullptr, false).argv.empty());
  // An empty setting and cat both mean no pager, even with the flag that would otherwise pick
  // less.
  EXPECT_TRUE(choosePager("", true).argv.empty());
  EXPECT_TRUE(choosePager("cat", true).argv.empty());
  // A custom command goes to the shell as one string, which leaves splitting its options to the
  // shell.
  EXPECT_EQ(choosePager("more -s", true).argv, (std::vector<std::string>{"/bin/sh", "-c", "more -s"}));
}

TEST(ViewPager, FindsProgramsOnThePath) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/samna-view-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string program = std::string(folder) + "/pager";
  // The temporary stream closes at the end of this statement, so the file exists before the
  // lookups.
  std::ofstream(program) << "#!/bin/sh\n";
  const std::string path = std::string("/nonexistent:") + folder;
  EXPECT_FALSE(onPath("pager", path.c_str()));  // not executable yet
  ::chmod(program.c_str(), 0755);
  EXPECT_TRUE(onPath("pager", path.c_str()));
  EXPECT_FALSE(onPath("pager", "/nonexistent"));
  EXPECT_FALSE(onPath("pager", nullptr));
  ::unlink(program.c_str());
  ::rmdir(folder);
}

}  // namespace
}  // namespace samna::cli
