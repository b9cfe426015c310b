// SPDX-License-Identifier: BSD-2-Clause
// The work a conversion does beside the filter's read, and what it reads the file through: the
// converter's side thread (jobs in order, a fork's own thread), the sink's hash taken there
// (the same bytes and hash as on the calling thread), and the file's image (every read the
// filter can make answered as the file itself answers it, beyond the image too).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "loading/file_image.h"
#include "loading/side_thread.h"
#include "render/sink.h"
#include "samna_host/file_block.h"

namespace samna::test {
namespace {

using convert::SideThread;

struct Appending {
  std::vector<int> *order;
  int value;
};

void append(void *context) {
  const auto &a = *static_cast<Appending *>(context);
  a.order->push_back(a.value);
}

TEST(SideThread, RunsJobsInTheirOrderAndWaitsForEachAsked) {
  SideThread side;
  std::vector<int> order;
  std::vector<Appending> jobs;
  jobs.reserve(100);
  uint64_t last = 0;
  for (int i = 0; i < 100; ++i) {
    jobs.push_back({&order, i});
    last = side.post({&append, &jobs.back()});
    ASSERT_NE(last, 0u);
  }
  side.waitFor(last);
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
  side.waitFor(0);  // no job: returns at once
}

// A fork of a process whose converter has its thread running starts a thread of its own.
TEST(SideThread, AForkedProcessRunsItsJobsOnAThreadOfItsOwn) {
  SideThread side;
  std::vector<int> order;
  Appending first{&order, 1};
  side.waitFor(side.post({&append, &first}));
  const pid_t child = fork();
  if (child == 0) {
    Appending second{&order, 2};
    const uint64_t job = side.post({&append, &second});
    side.waitFor(job);
    _exit(job != 0 && order.size() == 2 && order[1] == 2 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

int collect(void *user, const void *data, size_t size) {
  static_cast<std::string *>(user)->append(static_cast<const char *>(data), size);
  return 0;
}

// What a sink gives: every byte through put(), the last byte taken back at the end when asked.
struct Written {
  std::string bytes;
  std::string sha256;
};

Written writeThrough(SideThread *side, size_t length, bool takeBack) {
  Written w;
  convert::Sink sink(collect, &w.bytes);
  if (side != nullptr) {
    EXPECT_TRUE(sink.hashBeside(*side));
  }
  sink.keepLastByte();
  for (size_t i = 0; i < length; ++i) sink.put(static_cast<char>('a' + i % 23));
  if (takeBack) sink.unput();
  EXPECT_TRUE(sink.flush());
  w.sha256 = sink.sha256();
  return w;
}

TEST(SinkHashBeside, GivesTheBytesAndTheHashOfTheCallingThread) {
  SideThread side;
  // Within a buffer, at its end, across several, with the last byte kept for unput.
  for (const size_t length : {size_t{10}, size_t{65536}, size_t{65537}, size_t{300000}}) {
    for (const bool takeBack : {false, true}) {
      const Written here = writeThrough(nullptr, length, takeBack);
      const Written beside = writeThrough(&side, length, takeBack);
      EXPECT_EQ(here.bytes.size(), length - (takeBack ? 1 : 0)) << length;
      EXPECT_EQ(beside.bytes, here.bytes) << length;
      EXPECT_EQ(beside.sha256, here.sha256) << length;
    }
  }
}

// A file larger than the image: its first 16 MiB, a gap, and bytes past the image.
class ImageFileReads : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/samna-image-XXXXXX";
    fd_ = mkstemp(name);
    ASSERT_GE(fd_, 0);
    path_ = name;
    unlink(name);
    std::string bytes(4096, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    for (const uint64_t at : {uint64_t{0}, kImage - 2048, kImage, kImage + 8192}) {
      ASSERT_EQ(pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at)), 4096);
    }
    size_ = kImage + 8192 + 4096;
  }
  void TearDown() override {
    if (fd_ >= 0) close(fd_);
  }

  static constexpr uint64_t kImage = convert::FileImage::kMostBytes;
  int fd_ = -1;
  std::string path_;
  uint64_t size_ = 0;
};

TEST_F(ImageFileReads, AnswerAsTheFileDoesWithinAndBeyondTheImage) {
  convert::FileImage image;
  ASSERT_TRUE(image.load(fd_, size_));
  EXPECT_EQ(image.bytes().size(), kImage);
  EXPECT_FALSE(image.whole());
  BlockFile *plain = host::adoptFileBlock(dup(fd_), path_);
  BlockFile *under = host::adoptFileBlock(dup(fd_), path_);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(under, nullptr);
  convert::ImageFile layered(under, image);
  BlockFile *through = layered.file();
  // Reads inside, across the image's end, past it, at and past the file's end.
  const uint64_t starts[] = {0,          512,   kImage - 4096, kImage - 1000, kImage, kImage + 5000,
                             size_ - 10, size_, size_ + 4096};
  for (const uint64_t at : starts) {
    for (const uint32_t wanted : {0u, 1u, 512u, 2048u}) {
      ASSERT_EQ(plain->seek(plain, VW_SEEK_SET, static_cast<int32_t>(at)), 0);
      ASSERT_EQ(through->seek(through, VW_SEEK_SET, static_cast<int32_t>(at)), 0);
      std::string a(2048, 'x'), b(2048, 'y');
      uint32_t gotA = 7, gotB = 9;
      EXPECT_EQ(through->read(through, b.data(), wanted, &gotB), plain->read(plain, a.data(), wanted, &gotA));
      ASSERT_EQ(gotB, gotA) << at << " " << wanted;
      EXPECT_EQ(b.substr(0, gotB), a.substr(0, gotA)) << at << " " << wanted;
      uint32_t tellA = 0, tellB = 0;
      EXPECT_EQ(plain->tell(plain, &tellA), 0);
      EXPECT_EQ(through->tell(through, &tellB), 0);
      EXPECT_EQ(tellB, tellA) << at << " " << wanted;
    }
  }
  plain->close(plain);
  under->close(under);
}

// Cut short after it was measured: the image holds what is left, and that is the whole file.
TEST_F(ImageFileReads, AFileCutShortIsHeldWhole) {
  ASSERT_EQ(ftruncate(fd_, 1000), 0);
  convert::FileImage shorter;
  ASSERT_TRUE(shorter.load(fd_, 8192));
  EXPECT_EQ(shorter.bytes().size(), 1000u);
  EXPECT_TRUE(shorter.whole());
}

}  // namespace
}  // namespace samna::test
