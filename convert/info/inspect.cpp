// SPDX-License-Identifier: BSD-2-Clause
#include "info/chain_check.h"
#include "info/info.h"
#include "model/meaning.h"

namespace samna::convert {
namespace {

// The confidence from its checks, as info.h describes it.
Confidence judge(const InfoChecks &c, uint64_t size) {
  // Any one of these failing means "no", however well the rest of the file reads.
  if (size < info::kBlockSize || !c.signature || !c.dataInside || !c.markerAtStart) {
    return Confidence::kNo;
  }
  // A document that passes the tests above but lacks its end record has recordsParse false and is
  // rated "probably".
  return c.entriesInside && c.recordsParse ? Confidence::kYes : Confidence::kProbably;
}

// The file's first bytes, as many as the report keeps.
void readHead(BlockFile *file, uint64_t size, std::span<const uint8_t> image, InfoReport &report) {
  info::FileBytes bytes(file, size, image);
  report.headSize = 0;
  for (size_t i = 0; i < report.head.size(); ++i) {
    const int32_t b = bytes.at(i);
    // A negative value means there is no byte to read here, so a file of 3 bytes leaves headSize
    // at 3.
    if (b < 0) break;
    report.head[i] = static_cast<uint8_t>(b);
    report.headSize = i + 1;
  }
}

bool hasSignature(const InfoReport &report) {
  // The size comes first, so that the zeros filling an unread head are never taken for file bytes.
  return report.headSize >= 2 && report.head[0] == info::kSignature[0] && report.head[1] == info::kSignature[1];
}

Attrs attributesOf(uint8_t attributeBits) {
  Attrs out = 0;
  for (const info::AttributeBit &a : info::kAttributeBits) {
    // Translates from the bits of the file's attribute byte to the SAMNA_ATTR_* bits, by way of
    // each attribute's code.
    if ((attributeBits & a.bit) != 0) out |= attributeBit(a.code);
  }
  return out;
}

}  // namespace

InfoReport inspect(BlockFile *file, uint64_t fileSize) {
  // The chain is measured first because the walk needs its limit from the start.
  const info::StreamLimit limit = info::streamLimit(SAMNA_STREAM_DEFAULT, info::measureChain(file, fileSize));
  return inspect(file, fileSize, limit);
}

std::string_view confidenceWord(Confidence confidence) {
  switch (confidence) {
    case Confidence::kYes: return "yes";
    case Confidence::kProbably: return "probably";
    // Leaves the switch for the shared return, so a value outside the enum also reads "no".
    case Confidence::kNo: break;
  }
  return "no";
}

std::string_view mimeType(Confidence confidence) {
  return confidence == Confidence::kNo ? std::string_view() : "application/x-samna";
}

InfoReport inspect(BlockFile *file, uint64_t fileSize, const info::StreamLimit &limit, std::span<const uint8_t> image) {
  InfoReport report;
  report.size = fileSize;
  info::Findings findings;
  // The chain check and the record walk write to the same findings, so damage from either one
  // counts against recordsParse.
  info::ChainCheck chain(fileSize, findings);
  info::BlockWalk walk(file, fileSize, &chain, limit.bytes, image);
  // This run drives the whole read and fills contents; the lines below depend on its results.
  info::RecordWalk(walk, findings, report.contents, limit.message()).run();
  report.limited = walk.limited();
  // The chain check must learn where the records end before the walk is finished, and streamBytes
  // is only known after the run.
  chain.recordsEndAt(report.contents.streamBytes);
  walk.finish();

  report.indexPages = chain.pages();
  report.dataBlocks = chain.dataBlocks();
  report.attributes = attributesOf(report.contents.attributeBits);
  InfoChecks &c = report.checks;
  readHead(file, fileSize, image, report);
  c.signature = hasSignature(report);
  c.entriesInside = chain.firstPageWhole();
  c.dataInside = chain.firstPageReachesData();
  c.markerAtStart = report.contents.markerAtStart;
  // Asked once both walks are done and before findings.finish() hands the list over.
  c.recordsParse = report.contents.bodyStart && report.contents.endRecord && !findings.anyDamage();
  report.confidence = judge(c, fileSize);
  report.findings = findings.finish();
  return report;
}

}  // namespace samna::convert
