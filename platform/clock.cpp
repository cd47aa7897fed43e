#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  uint64_t TickMs() override {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Both live until the process ends (never destroyed), so threads still running during static
// destruction can read the clock.
const std::shared_ptr<Clock>& SystemClockInstance() {
  static const auto* clock = new std::shared_ptr<Clock>(std::make_shared<SystemClock>());
  return *clock;
}

std::atomic<std::shared_ptr<Clock>>& InstalledClock() {
  static auto* slot = new std::atomic<std::shared_ptr<Clock>>();
  return *slot;
}

}  // namespace

std::shared_ptr<Clock> CurrentClock() {
  std::shared_ptr<Clock> c = InstalledClock().load(std::memory_order_acquire);
  return c ? c : SystemClockInstance();
}

void SetClock(std::shared_ptr<Clock> clock) { InstalledClock().store(std::move(clock), std::memory_order_release); }

VirtualClock::VirtualClock(uint64_t startMs) : now_(startMs) {}

uint64_t VirtualClock::TickMs() { return now_.load(); }

void VirtualClock::SleepMs(uint32_t ms) {
  now_.fetch_add(ms);
  // Let other threads run, as a real sleep would, without spending real time.
  std::this_thread::yield();
}

void VirtualClock::Advance(uint64_t ms) { now_.fetch_add(ms); }

ScopedVirtualClock::ScopedVirtualClock(uint64_t startMs) : clock_(std::make_shared<VirtualClock>(startMs)) {
  SetClock(clock_);
}
ScopedVirtualClock::~ScopedVirtualClock() { SetClock(nullptr); }

}  // namespace platform
