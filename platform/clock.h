#pragma once
// Millisecond tick and sleep. Tests swap in a virtual clock under which sleeps return at once and
// advance the tick, so a device restart that takes 51 seconds runs in microseconds.

#include <atomic>
#include <cstdint>
#include <memory>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary fixed start; never goes backwards.
  virtual uint64_t TickMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

// The clock in force: the monotonic system clock unless a test installed another. Shared, so a
// thread that is reading or sleeping on a clock keeps it alive while another thread swaps it out.
std::shared_ptr<Clock> CurrentClock();
// Installs `clock` as the clock in force (nullptr restores the system clock).
void SetClock(std::shared_ptr<Clock> clock);

inline uint64_t TickMs() { return CurrentClock()->TickMs(); }
inline void SleepMs(uint32_t ms) { CurrentClock()->SleepMs(ms); }

// A clock that only moves when slept on or advanced. Safe to use from several threads.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(uint64_t startMs = 0);
  uint64_t TickMs() override;
  void SleepMs(uint32_t ms) override;
  void Advance(uint64_t ms);

 private:
  std::atomic<uint64_t> now_;
};

// Installs a virtual clock for the lifetime of the object (tests).
class ScopedVirtualClock {
 public:
  explicit ScopedVirtualClock(uint64_t startMs = 0);
  ~ScopedVirtualClock();
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;
  VirtualClock& clock() { return *clock_; }

 private:
  std::shared_ptr<VirtualClock> clock_;
};

}  // namespace platform
