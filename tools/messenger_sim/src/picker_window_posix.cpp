// No display on the in-process window system: selections are answered at
// once from the directory.

#include "messenger_sim/picker.h"

namespace messenger_sim {

Picker MakeWindowPicker() { return Picker(); }

}  // namespace messenger_sim
