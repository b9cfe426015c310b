// SPDX-License-Identifier: BSD-2-Clause
// samna view FILE: the document laid out in the terminal, through a pager, with its attributes
// as escapes; laid-out plain text when standard output is no terminal.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "console.h"
#include "exit_codes.h"

namespace samna::cli {

struct ViewOptions {
  std::string file;
  std::string charset = "CP437";
  std::string filter;
  std::string color = "auto";
  uint32_t width = 0;  // 0: the document's line, or the terminal's width when narrower
};

void addViewOptions(CLI::App &command, ViewOptions &options);
Exit runView(const ViewOptions &options, Console &console);

}  // namespace samna::cli
