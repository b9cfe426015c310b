// SPDX-License-Identifier: BSD-2-Clause
#include "hostile_documents.h"

#include <cstdio>
#include <vector>

#include "samna_writer/container.h"
#include "samna_writer/records.h"

namespace samna::bench {
namespace {

using writer::Bytes;
using writer::Records;

constexpr uint32_t kBlock = writer::kBlockSize;
constexpr uint32_t kEntries = writer::kEntriesPerPage;

// A block of records filling its 512 bytes: the records, then one the reader skips.
Bytes filled(Records records) {
  // The 4 bytes left out of the payload are the filler record's own header: 100 bytes of records
  // get a payload of 408, which makes 512 in all. The records must leave at least those 4 bytes
  // free, as the unsigned subtraction would wrap.
  records.record(2, Bytes(kBlock - records.size() - 4, 'x'));
  return records.bytes();
}

// A pairs line of `n` characters, bold at every other one; with `end`, its last code ends the
// paragraph.
writer::PairsLine togglingLine(uint32_t n, bool end) {
  // The end code replaces the last character, so the line keeps `n` pairs either way; with `end`
  // set, `n` must be at least 1.
  writer::PairsLine line;
  for (uint32_t i = 0; i < n; ++i)
    line.pairs.push_back({static_cast<uint8_t>('a' + i % 26), static_cast<uint8_t>(i % 2 ? 0x40 : 0)});
  if (end) line.pairs.back() = {0x11, 0};
  return line;
}

// Gives an IndexPage of the same length whatever `entries` holds: three header words, then
// kEntries words, with zeros after the last entry given. Words go out low byte first.
Bytes indexBytes(uint32_t page, bool continues, const std::vector<int16_t> &entries) {
  Bytes out;
  const auto word = [&](uint16_t w) {
    out.push_back(static_cast<uint8_t>(w & 0xFF));
    out.push_back(static_cast<uint8_t>(w >> 8));
  };
  word(writer::kSignature);
  word(continues ? 1 : 0);
  word(0);
  for (uint32_t e = 0; e < kEntries; ++e) word(static_cast<uint16_t>(e < entries.size() ? entries[e] : 0));
  (void)page;
  return out;
}

// Owns the stream. If the open fails, `file_` stays null and put() and close() return false, so
// callers need no check of their own. Seeking past the written end before a write is what leaves
// the holes.
class SparseFile {
 public:
  explicit SparseFile(const std::string &path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~SparseFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool put(uint64_t at, const Bytes &bytes) {
    return file_ != nullptr && std::fseek(file_, static_cast<long>(at), SEEK_SET) == 0 &&
           std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
  }
  // Reports fclose's result because buffered bytes may fail only when flushed there. Clearing
  // `file_` keeps the destructor from closing the stream twice.
  bool close() {
    const bool ok = file_ != nullptr && std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE *file_;
};

// `pages` IndexPages, each listing `blocks` (data blocks 1 to n of page 0's range, the last
// page's last entry the end record's block `endBlock`).
bool writeRelisted(const std::string &path, uint32_t pages, const std::vector<Bytes> &blocks) {
  // Block 0 is the first IndexPage itself, so data starts at block 1 and the end record follows
  // the last data block. With more than one page, all of them must end before kPageSize, where the
  // second IndexPage goes.
  SparseFile out(path);
  bool ok = true;
  for (uint32_t n = 0; n < blocks.size(); ++n) ok = ok && out.put(uint64_t{n + 1} * kBlock, blocks[n]);
  const auto endBlock = static_cast<int16_t>(blocks.size() + 1);
  ok = ok && out.put(uint64_t(endBlock) * kBlock, Records().end().bytes());
  for (uint32_t p = 0; ok && p < pages; ++p) {
    std::vector<int16_t> entries;
    // Goes round the blocks until the page is full: with 64 blocks, entry 63 names block 64 and
    // entry 64 names block 1 again. `blocks` must not be empty.
    for (uint32_t e = 0; e < kEntries; ++e) entries.push_back(static_cast<int16_t>(1 + e % blocks.size()));
    if (p + 1 == pages) entries.back() = endBlock;
    ok = out.put(uint64_t{p} * writer::kPageSize, indexBytes(p, p + 1 < pages, entries));
  }
  // close() stands first so that it runs even when a write has failed.
  return out.close() && ok;
}

}  // namespace

bool writeToggles(const std::string &path, uint32_t pages) {
  std::vector<Bytes> blocks;
  // One block fewer than a page has entries: the last entry wraps round to block 1, and on the
  // last page it is the slot the end record takes, so no block drops out.
  for (uint32_t n = 0; n < kEntries - 1; ++n) {
    Records r;
    if (n == 0) r.bodyStart();
    r.line(togglingLine(230, true));
    blocks.push_back(filled(std::move(r)));
  }
  return writeRelisted(path, pages, blocks);
}

bool writeTogglingParagraph(const std::string &path, uint32_t characters) {
  Records r;
  r.bodyStart();
  for (uint32_t left = characters; left > 0;) {
    // 500 characters become lines of 240, 240 and 20, and only the last gets the paragraph end. As
    // 240 is even, a full line ends bold and the next starts plain, so the switching carries on
    // across lines.
    const uint32_t n = left < 240 ? left : 240;
    r.line(togglingLine(n, n == left));
    left -= n;
  }
  r.end();
  return SparseFile(path).put(0, writer::pack(r.bytes()).file);
}

bool writeBreakless(const std::string &path, uint32_t megabytes) {
  std::vector<Bytes> blocks;
  for (uint32_t n = 0; n < 64; ++n) {
    Records r;
    if (n == 0) r.bodyStart();
    r.text(std::string(480, static_cast<char>('a' + n % 26)));
    blocks.push_back(filled(std::move(r)));
  }
  // Divides the wanted length by what one page lists, in 64 bits so that 4096 megabytes or more
  // don't overflow. The added 1 covers the remainder and gives at least one page.
  const uint64_t pages = (uint64_t{megabytes} << 20) / (uint64_t{kEntries} * kBlock) + 1;
  return writeRelisted(path, static_cast<uint32_t>(pages), blocks);
}

}  // namespace samna::bench
