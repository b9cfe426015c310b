// SPDX-License-Identifier: BSD-2-Clause
#include "signals.h"

#include <limits.h>
#include <samna/convert.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace samna::cli {
namespace {

// Keeps two tables of equal size that a signal handler can walk without taking a lock: paths of
// temporary files and converters to cancel. Worker code claims and releases entries by
// compare-exchange or store on atomics, and the handler only loads them. A path slot goes from
// kFree to kClaimed to kLive and back to kFree. installSignalHandlers must run first, since until
// then the count is 0 and nothing can be registered.
enum SlotState : int { kFree = 0, kClaimed = 1, kLive = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX + 1];
};

// Allocated once, before any handler can run, and never freed: the handler may read it at any
// moment up to _exit.
Slot *gSlots = nullptr;
size_t gSlotCount = 0;
std::atomic<int> gSignals{0};
// The converters to cancel on the first signal: their reads stop within milliseconds.
std::atomic<samna_converter *> *gConverters = nullptr;

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

void removeLiveTemps() {
  for (size_t i = 0; i < gSlotCount; ++i) {
    // A slot that is only claimed may hold a half-copied path, so it is passed over.
    if (gSlots[i].state.load() == kLive) unlink(gSlots[i].path);
  }
}

void cancelConverters() {
  for (size_t i = 0; i < gSlotCount; ++i) {
    if (samna_converter *converter = gConverters[i].load()) samna_converter_cancel(converter, 1);
  }
}

extern "C" void onSignal(int) {
  // fetch_add gives the count before this signal: 0 for the first, which only cancels; 1 or more
  // for later ones, which go on to unlink and exit.
  if (gSignals.fetch_add(1) == 0) return cancelConverters();
  removeLiveTemps();
  _exit(130);
}

int claimSlot() {
  for (size_t i = 0; i < gSlotCount; ++i) {
    int expected = kFree;
    if (gSlots[i].state.compare_exchange_strong(expected, kClaimed)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void installSignalHandlers(size_t slots) {
  // A repeated call keeps the first tables and their size.
  if (gSlots == nullptr) {
    gSlotCount = slots;
    gSlots = new Slot[slots];
    gConverters = new std::atomic<samna_converter *>[slots];
    for (size_t i = 0; i < slots; ++i) gConverters[i].store(nullptr);
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool interrupted() { return gSignals.load() != 0; }

void cancelOnSignal(samna_converter *converter) {
  for (size_t i = 0; i < gSlotCount; ++i) {
    samna_converter *expected = nullptr;
    if (gConverters[i].compare_exchange_strong(expected, converter)) break;
  }
  // Checked after storing: a signal that came before the store found no such entry to cancel.
  if (interrupted()) samna_converter_cancel(converter, 1);
}

void forgetOnSignal(samna_converter *converter) {
  for (size_t i = 0; i < gSlotCount; ++i) {
    samna_converter *expected = converter;
    if (gConverters[i].compare_exchange_strong(expected, nullptr)) break;
  }
}

TempRegistration::TempRegistration(const std::string &path) {
  // The buffer holds PATH_MAX characters and the terminator; a longer path stays unregistered,
  // with slot_ at -1.
  if (path.size() > PATH_MAX) return;
  slot_ = claimSlot();
  if (slot_ < 0) return;
  Slot &slot = gSlots[slot_];
  std::memcpy(slot.path, path.c_str(), path.size() + 1);
  // Set live only after the copy, so the handler sees a complete path.
  slot.state.store(kLive);
}

TempRegistration::~TempRegistration() {
  if (slot_ >= 0) gSlots[slot_].state.store(kFree);
}

TempRegistration::TempRegistration(TempRegistration &&other) noexcept : slot_(other.slot_) { other.slot_ = -1; }

TempRegistration &TempRegistration::operator=(TempRegistration &&other) noexcept {
  if (this != &other) {
    if (slot_ >= 0) gSlots[slot_].state.store(kFree);
    slot_ = other.slot_;
    // Keeps the moved-from object's destructor from freeing a slot it no longer owns.
    other.slot_ = -1;
  }
  return *this;
}

}  // namespace samna::cli
