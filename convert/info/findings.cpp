// SPDX-License-Identifier: BSD-2-Clause
#include "info/findings.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace samna::convert::info {
namespace {

std::string times(uint64_t n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

Warning describe(Tally tally, uint32_t key, uint64_t n, Where where) {
  switch (tally) {
    case Tally::kSkippedType:
      return {kNote,
              times(n, "record", "records") + " of type " + std::to_string(key) +
                  ", which hold no text the reader knows and are skipped",
              where.stream, where.file};
    case Tally::kRepeatedBlock:
      // ChainCheck counts a block only from its second listing on, so n is the repeats: n = 1
      // reads "listed 2 times".
      return {kNote,
              "block " + std::to_string(key) + " is listed " + times(n + 1, "time", "times") +
                  " in the index (data block listed again); the document reads it each time",
              where.stream, where.file};
    case Tally::kLineBeforeBody: break;
  }
  return {kDamage,
          times(n, "line of text", "lines of text") +
              " (text line records) before the start of the body, skipped by the reader",
          where.stream, where.file};
}

// Stream order; what the stream never reaches comes last.
int64_t sortKey(const Warning &w) { return w.streamOffset < 0 ? std::numeric_limits<int64_t>::max() : w.streamOffset; }

bool earlier(const Warning &a, const Warning &b) { return sortKey(a) < sortKey(b); }

}  // namespace

void Findings::add(const char *kind, std::string message, Where where) {
  // Compared as text, since equal literals need not share one address.
  if (std::string_view(kind) == kDamage) damaged_ = true;
  single_.add(kind, std::move(message), where.stream, where.file);
}

void Findings::count(Tally tally, uint32_t key, Where where) {
  // Counted findings do not pass through add(), so the damage flag has to be set here.
  if (tally == Tally::kLineBeforeBody) damaged_ = true;
  Counted &c = counted_[{tally, key}];
  // A new entry starts at 0 times, so only the first count stores its place.
  if (c.times++ == 0) c.first = where;
}

void Findings::conclude(std::string message, Where where) {
  damaged_ = true;
  // Clearing first means that last_ holds one item at most: the latest call of conclude() or
  // stopped() wins.
  last_.items.clear();
  last_.add(kDamage, std::move(message), where.stream, where.file);
}

void Findings::stopped(std::string message, Where where) {
  last_.items.clear();
  last_.add(kLimit, std::move(message), where.stream, where.file);
}

Warnings Findings::finish() const {
  Warnings out;
  out.items = single_.items;
  out.dropped = single_.dropped;
  for (const auto &[key, c] : counted_) {
    // These go past the cap for now; the cut comes after sorting, so that it falls on the findings
    // latest in the stream or never reached by it.
    out.items.push_back(describe(key.first, key.second, c.times, c.first));
  }
  std::stable_sort(out.items.begin(), out.items.end(), earlier);
  // One place is kept free when there is a conclusion: with kMax findings and a conclusion, one
  // finding is dropped and counted.
  const size_t room = Warnings::kMax - last_.items.size();
  if (out.items.size() > room) {
    out.dropped += out.items.size() - room;
    out.items.resize(room);
  }
  for (const Warning &w : last_.items) {
    // The list must still be sorted here; upper_bound puts the conclusion behind findings at the
    // same offset.
    out.items.insert(std::upper_bound(out.items.begin(), out.items.end(), w, earlier), w);
  }
  return out;
}

}  // namespace samna::convert::info
