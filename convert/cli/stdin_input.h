// Standard input as a document: copied to a temporary file that is unlinked at once, so the
// core can read it with pread and nothing is left behind whatever happens.
#pragma once

namespace samna::cli {

// The descriptor of the copy (the caller closes it), or -1 with errno set.
int copyStandardInput();

}  // namespace samna::cli
