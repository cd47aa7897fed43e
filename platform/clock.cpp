#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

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

// The installed clock, guarded by a plain mutex: std::atomic<std::shared_ptr> of libstdc++ 12
// unlocks with a relaxed store that ThreadSanitizer cannot see as a release, so every reader of the
// clock showed as a race and hid the real ones.
struct InstalledSlot {
  std::mutex mutex;
  std::shared_ptr<Clock> clock;
};

InstalledSlot& Installed() {
  static auto* slot = new InstalledSlot();
  return *slot;
}

}  // namespace

std::shared_ptr<Clock> CurrentClock() {
  InstalledSlot& slot = Installed();
  std::shared_ptr<Clock> c;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    c = slot.clock;
  }
  return c ? c : SystemClockInstance();
}

void SetClock(std::shared_ptr<Clock> clock) {
  InstalledSlot& slot = Installed();
  std::shared_ptr<Clock> previous;
  {
    std::lock_guard<std::mutex> lock(slot.mutex);
    previous = std::exchange(slot.clock, std::move(clock));
  }
  // `previous` is released here, outside the lock: its destructor may run user code.
}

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
