// SPDX-License-Identifier: BSD-2-Clause
// The entries of a batch: the files named, and the entries of the folders walked (-r, and with
// -r any folder named as a FILE). With one folder walked, its contents go under the output
// folder; with several, each goes under its own last name, as `cp -r a b dest` does. Each
// regular file is then screened, so that only documents claim outputs.
#pragma once

#include <samna/convert.h>

#include <string>
#include <vector>

#include "batch_plan.h"
#include "entries.h"
#include "options.h"

namespace samna::cli {

// The folders a batch walks, in the order given.
std::vector<std::string> walkedFolders(const ConvertOptions &options);
// The core's message for a file without the file's name before it: "cannot open: ...".
std::string withoutName(const std::string &message, const std::string &name);
// "a/b/letter.sam" -> "letter.sam"; "docs/" -> "docs".
std::string lastName(const std::string &path);

std::vector<Entry> gatherEntries(const ConvertOptions &options);

// What screening says of each entry (regular files only; the others are left as they are).
std::vector<Screening> screenEntries(samna_converter *converter, const std::vector<Entry> &entries,
                                     const samna_options &options);

}  // namespace samna::cli
