// SPDX-License-Identifier: BSD-2-Clause
// One document read through the filter, as every entry that reads one does it: the converter
// taken, the input opened and measured, the stream limit worked out from its index, the core's
// own walk of the file on a thread beside the filter's read, the guard under the read, and what
// they found put together in the result.
#pragma once

#include <memory>
#include <span>

#include "api/converter.h"
#include "api/result.h"
#include "info/info.h"
#include "loading/document_reader.h"
#include "loading/file_image.h"
#include "loading/input_file.h"
#include "loading/read_guard.h"
#include "loading/side_thread.h"
#include "report/sha256.h"
#include "salvage/salvage.h"

namespace samna::convert {

// The structural walk, over the file's image and a reader of its own, while the filter reads the
// file (or its repaired view, when salvage made one); finish() ends it. A file of some size is
// walked on the converter's side thread beside the read; a small one, and every one where no
// thread can be had, in finish() on the calling thread, where the walk costs less than handing
// it over. Given a `hash`, the side thread puts the image into it after the walk.
class Assessment {
 public:
  Assessment(InputFile &file, salvage::RepairedView *view, BlockFile *read, uint64_t size, const FileImage &image,
             const info::StreamLimit &limit, Sha256 *hash, SideThread &side);
  ~Assessment();
  Assessment(const Assessment &) = delete;
  Assessment &operator=(const Assessment &) = delete;

  // Whether the side thread hashes the image: else the caller does.
  bool hashes() const { return hash_ != nullptr; }
  // Ends the walk; its report is then complete.
  const InfoReport &finish();

 private:
  void walk(BlockFile *file, std::span<const uint8_t> image);
  static void walkBeside(void *assessment);
  void closeOwn();

  BlockFile *read_;  // what the filter reads: the file's image, or the view over it
  uint64_t size_;
  const FileImage &image_;
  const salvage::RepairedView *view_;
  info::StreamLimit limit_;
  BlockFile *own_ = nullptr;             // a reader of the file's own for the walk, closed by the assessment
  std::unique_ptr<ImageFile> ownImage_;  // the image over own_, under a view
  InfoReport report_;
  Sha256 *hash_ = nullptr;       // the image's hash, put in by the side thread after the walk
  BlockFile *walked_ = nullptr;  // what the side thread walks, beside the image's bytes
  std::span<const uint8_t> walkedImage_;
  SideThread &side_;
  uint64_t job_ = 0;  // the walk's on side_; 0: none
  bool finished_ = false;
};

class Session {
 public:
  Session(samna_converter *converter, const samna_input *input, const samna_options &options);
  Session(const Session &) = delete;
  Session &operator=(const Session &) = delete;

  // Takes the converter, opens the input, reads its image, starts the walk and hashes the input;
  // false when the call cannot go on (the result, if any, says why).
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
  // The input could not be read: the result says so.
  bool failUnreadable();

  samna_converter *converter_;
  ConverterUse use_;
  samna_options options_;
  InputFile file_;
  FileImage image_;
  std::unique_ptr<ImageFile> imageFile_;  // the file read through its image
  std::unique_ptr<samna_result> result_;
  std::unique_ptr<Sha256> hash_;  // the input's, finished by the walk's thread or in start()
  info::StreamLimit limit_;
  std::unique_ptr<salvage::RepairedView> view_;
  std::unique_ptr<Assessment> assessment_;
  std::unique_ptr<ReadGuard> guard_;
};

}  // namespace samna::convert
