/*
 * HALBERD_HAVE_SIM_T402 chooses at compile time between a real factory and a stub; both define the
 * same two functions, so callers need no condition.
 */
#include "sim/simulate/t402_hook.h"

#ifdef HALBERD_HAVE_SIM_T402
#include "sim/t402/mouse.h"
#endif

namespace sim {

#ifdef HALBERD_HAVE_SIM_T402

bool HaveSimulatedT402() { return true; }

std::shared_ptr<platform::simbus::SimulatedDevice> MakeSimulatedT402() {
  return std::make_shared<t402::T402Mouse>();
}

#else

bool HaveSimulatedT402() { return false; }

std::shared_ptr<platform::simbus::SimulatedDevice> MakeSimulatedT402() { return nullptr; }

#endif

}  // namespace sim
