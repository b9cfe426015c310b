// SPDX-License-Identifier: BSD-2-Clause
// Small documents built by hand that together hold every attribute, special, layout and syntax
// character the renderers treat: the consumer checks read them in every format.
#pragma once

#include <string>
#include <vector>

#include "render_support.h"

namespace samna::test {

struct Fixture {
  std::string name;
  std::vector<Paragraph> paragraphs;
};

std::vector<Fixture> fixtures();

}  // namespace samna::test
