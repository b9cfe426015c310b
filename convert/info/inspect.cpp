#include "info/chain_check.h"
#include "info/info.h"
#include "model/meaning.h"

namespace samna::convert {
namespace {

// The confidence from its checks, as info.h describes it.
Confidence judge(const InfoChecks &c, uint64_t size) {
  if (size < info::kBlockSize || !c.signature || !c.dataInside || !c.markerAtStart) {
    return Confidence::kNo;
  }
  return c.entriesInside && c.recordsParse ? Confidence::kYes : Confidence::kProbably;
}

bool hasSignature(BlockFile *file, uint64_t size) {
  info::FileBytes bytes(file, size);
  return bytes.at(0) == info::kSignature[0] && bytes.at(1) == info::kSignature[1];
}

Attrs attributesOf(uint8_t attributeBits) {
  Attrs out = 0;
  for (const info::AttributeBit &a : info::kAttributeBits) {
    if ((attributeBits & a.bit) != 0) out |= attributeBit(a.code);
  }
  return out;
}

}  // namespace

std::string_view confidenceWord(Confidence confidence) {
  switch (confidence) {
    case Confidence::kYes:
      return "yes";
    case Confidence::kProbably:
      return "probably";
    case Confidence::kNo:
      break;
  }
  return "no";
}

std::string_view mimeType(Confidence confidence) {
  return confidence == Confidence::kNo ? std::string_view() : "application/x-samna";
}

InfoReport inspect(BlockFile *file, uint64_t fileSize, BlockShelf *shelf) {
  InfoReport report;
  report.size = fileSize;
  info::Findings findings;
  info::ChainCheck chain(fileSize, findings);
  info::BlockWalk walk(file, fileSize, &chain, info::kStreamLimit, shelf);
  info::RecordWalk(walk, findings, report.contents).run();
  chain.recordsEndAt(report.contents.streamBytes);
  walk.finish();

  report.indexPages = chain.pages();
  report.dataBlocks = chain.dataBlocks();
  report.attributes = attributesOf(report.contents.attributeBits);
  InfoChecks &c = report.checks;
  c.signature = hasSignature(file, fileSize);
  c.entriesInside = chain.firstPageWhole();
  c.dataInside = chain.firstPageReachesData();
  c.markerAtStart = report.contents.markerAtStart;
  c.recordsParse = report.contents.bodyStart && report.contents.endRecord && !findings.anyDamage();
  report.confidence = judge(c, fileSize);
  report.findings = findings.finish();
  return report;
}

}  // namespace samna::convert
