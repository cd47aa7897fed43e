#pragma once
// Devices that are away for a while (a restart) and come back on their own, timed on the platform
// clock (platform/clock.h), so that tests run restarts on a virtual clock.

#include <cstdint>
#include <memory>

namespace sim {

class SimDevice;

// Pulls `device` off the bus now and plugs it in again once the platform clock has moved on by
// `awayMs`. A device that is already waiting to come back gets the new time.
void ScheduleReturn(std::shared_ptr<SimDevice> device, uint32_t awayMs);

// Plugs in every device whose time away is over. A thread of this library calls it every few
// milliseconds once a device went away; the stand-in libraries also call it before they look for
// their device, so a caller that sleeps on a virtual clock finds the device back exactly when its
// time is over.
void ReturnDueDevices();

// Forgets the pending return of `device`; it stays off the bus.
void CancelReturn(const SimDevice* device);

// Whether `device` is away and waiting to come back.
bool ReturnPending(const SimDevice* device);

// Forgets every pending return; the devices stay off the bus (tests' tear-down).
void CancelReturns();

// Starts the thread that brings devices back on its own, also those that restart themselves by
// the bus's own return (platform::simbus::UnplugUntil): from then on a device is back within a few
// milliseconds of its time, whether or not anyone looks at the bus. Simulation mode starts it.
void KeepDevicesReturning();

}  // namespace sim
