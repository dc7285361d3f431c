/*
 * Arms launching by installing the simulator's "kelvo:" URL handler and disarms by removing it.
 */
#include "launch_arming.h"

#include "messenger_sim/url_scheme.h"

namespace client_test {

void ArmLaunch(messenger_sim::Simulator* simulator) { messenger_sim::InstallUrlHandler(simulator); }

void DisarmLaunch() { messenger_sim::RemoveUrlHandler(); }

}  // namespace client_test
