// Planning a batch: every input's output path, decided in sorted order before anything is
// converted, so that an input whose output another input already has fails whatever the
// number of workers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace samna::cli {

enum class Origin {
  kNamed,   // named on the command line: attempted whatever it is
  kWalked,  // found in a folder walk: skipped when it is no Samna document
};

struct Source {
  std::string path;      // as named, or as found under the walked folder
  std::string relative;  // where its output goes under the output folder
  Origin origin = Origin::kNamed;
  uint64_t size = 0;
};

struct PlannedInput {
  std::string path;
  std::string output;  // empty: standard output
  Origin origin = Origin::kNamed;
  uint64_t size = 0;
  std::string earlier;  // the input that has this output already; empty when none
  int fd = -1;          // an open input (standard input's copy), else -1
};

// "letter.sam" -> "letter.html", "notes" -> "notes.html", "a.b/.profile" -> "a.b/.profile.html".
std::string outputName(std::string_view relative, std::string_view extension);

// "out" + "a/b.txt" -> "out/a/b.txt", without doubling a slash.
std::string joinPath(std::string_view folder, std::string_view relative);

// The sources sorted by path, each with its output under `folder`.
std::vector<PlannedInput> planBatch(std::vector<Source> sources, std::string_view folder,
                                    std::string_view extension);

}  // namespace samna::cli
