// SPDX-License-Identifier: BSD-2-Clause
// One document read through the filter, as every entry that reads one does it: the converter
// taken, the input opened and measured, the stream limit worked out from its index, the core's
// own walk of the file on a thread beside the filter's read, the guard under the read, and what
// they found put together in the result.
#pragma once

#include <memory>
#include <thread>

#include "api/converter.h"
#include "api/result.h"
#include "info/info.h"
#include "loading/block_shelf.h"
#include "loading/document_reader.h"
#include "loading/input_file.h"
#include "loading/read_guard.h"
#include "salvage/salvage.h"

namespace samna::convert {

// The structural walk on a thread of its own, over a reader of its own, while the filter reads
// the file (or its repaired view, when salvage made one); finish() joins it. Where no thread can
// be had, finish() walks it itself.
class Assessment {
 public:
  Assessment(InputFile &file, salvage::RepairedView *view, BlockShelf &shelf, const info::StreamLimit &limit);
  ~Assessment();
  Assessment(const Assessment &) = delete;
  Assessment &operator=(const Assessment &) = delete;

  // What the filter reads the file through: the walk's shelf where there is one.
  BlockFile *source() { return shelfFile_ != nullptr ? shelfFile_->file() : read_; }
  uint64_t size() const { return size_; }
  // Joins the walk; its report is then complete.
  const InfoReport &finish();

 private:
  void closeOwn();

  BlockFile *read_;  // the file, or its view
  uint64_t size_;
  info::StreamLimit limit_;
  BlockFile *own_;   // a reader of the file's own for the walk, closed by the assessment
  BlockFile *walked_;  // what the walk reads: own_, or the view over it
  BlockShelf *shelf_ = nullptr;
  std::unique_ptr<ShelfFile> shelfFile_;
  InfoReport report_;
  std::thread walker_;
  bool finished_ = false;
};

class Session {
 public:
  Session(samna_converter *converter, const samna_input *input, const samna_options &options);
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // Takes the converter, opens the input, starts the walk and hashes the input; false when the
  // call cannot go on (the result, if any, says why).
  bool start();
  samna_result *result() { return result_.get(); }
  samna_result *release() { return result_.release(); }
  samna_converter &converter() { return *converter_; }
  const InputFile &input() const { return file_; }
  const samna_options &options() const { return options_; }

  // The filter's read into `calls`; out of memory fails the result.
  void read(FilterCalls &calls);
  // Joins the walk, puts its confidence and findings into the result ahead of the read's
  // warnings (salvage's repairs first), and fails the result of a cancelled read.
  const InfoReport &finish();
  // The repaired view the document is read through; null without salvage, or when the file
  // held nothing to salvage.
  const salvage::RepairedView *view() const { return view_.get(); }

 private:
  samna_converter *converter_;
  ConverterUse use_;
  samna_options options_;
  InputFile file_;
  std::unique_ptr<samna_result> result_;
  info::StreamLimit limit_;
  std::unique_ptr<salvage::RepairedView> view_;
  std::unique_ptr<Assessment> assessment_;
  std::unique_ptr<ReadGuard> guard_;
};

}  // namespace samna::convert
