// kelvo_client.dll links its C++ runtime statically. The runtime's default
// terminate handler prints the pending exception's demangled type to the
// console, which pulls the whole demangler (about 40 KB) into a library that
// has no console and lets no exception escape. Here terminate ends the
// process at once, as it would after the message.

#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
