// SPDX-License-Identifier: BSD-2-Clause
#include <string>

#include "salvage/salvage.h"

namespace samna::convert::salvage {
namespace {

// Puts the same Stats into words and into JSON; counted uses the singular for exactly 1, so none
// reads "0 gaps".
std::string counted(uint64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string salvageSummary(const Stats &s) {
  return std::to_string(s.kept) + " kept, " + std::to_string(s.dropped) + " dropped, " + std::to_string(s.carved) +
         " carved (" + std::to_string(s.joins) + " joined), " + counted(s.gaps, "gap", "gaps") + ", " +
         counted(s.lostPages, "lost IndexPage", "lost IndexPages") + ", " + counted(s.bridges, "bridge", "bridges") +
         ", " + std::to_string(s.streamBytes) + " stream bytes";
}

// Each inner pair starts with a string, so the library builds an object from the list instead of
// an array, and ordered_json keeps the keys in the order written here.
nlohmann::ordered_json salvageJson(const Stats &s) {
  return {{"kept", s.kept}, {"dropped", s.dropped},      {"carved", s.carved},   {"joins", s.joins},
          {"gaps", s.gaps}, {"lost_pages", s.lostPages}, {"bridges", s.bridges}, {"stream_bytes", s.streamBytes}};
}

}  // namespace samna::convert::salvage
