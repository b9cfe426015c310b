// What every entry that reads a document does first: check the converter, open the input, fill
// the result's counts and hashes, and judge whether the file is a Samna document.
#pragma once

#include <memory>
#include <thread>

#include "api/converter.h"
#include "api/result.h"
#include "info/info.h"
#include "loading/block_shelf.h"
#include "loading/input_file.h"

namespace samna::convert {

// Opens the input for `converter`; on failure the result carries the status and message.
// Without `hash`, hashSession() reads the input for its hash and size afterwards.
std::unique_ptr<samna_result> openSession(const samna_converter *converter, const samna_input *input,
                                          InputFile &file, bool hash = true);
// The input's hash and size into the result; false, with the result's status and message set,
// when the input cannot be read.
bool hashSession(InputFile &file, samna_result &result);

// Walks the file's structure: sets the result's confidence, and adds what is damaged or unusual
// to its warnings (a file that is not a Samna document gets one warning saying so). Leaves the
// file at its start.
void assess(InputFile &file, samna_result &result);

// The same walk on a thread of its own, over a reader of its own, while the filter reads the
// file; finish() joins it and puts its confidence and warnings into the result ahead of the
// warnings the read has added. Where no thread can be had, finish() walks the file itself.
class Assessment {
 public:
  explicit Assessment(InputFile &file);
  ~Assessment();
  Assessment(const Assessment &) = delete;
  Assessment &operator=(const Assessment &) = delete;

  // What the filter reads the file through: the walk's shelf where there is one.
  BlockFile *source() { return shelfFile_ != nullptr ? shelfFile_->file() : file_.file; }
  void finish(samna_result &result);

 private:
  void closeOwn();

  InputFile &file_;
  BlockFile *own_;
  BlockShelf *shelf_ = nullptr;  // the calling thread's
  std::unique_ptr<ShelfFile> shelfFile_;
  InfoReport report_;
  std::thread walker_;
};

}  // namespace samna::convert
