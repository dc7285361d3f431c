/*
 * An empty scope: state_ stays null, and construction does nothing.
 */
#include "process_scope.h"

namespace messenger_sim {

struct ProcessScopeState {};

ProcessScope::ProcessScope() = default;
ProcessScope::~ProcessScope() = default;

}  // namespace messenger_sim
