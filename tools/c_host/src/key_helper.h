#ifndef C_HOST_KEY_HELPER_H
#define C_HOST_KEY_HELPER_H

/* The session key from the simulator's own key helper instead of a
 * derivation compiled into the host: runs
 *   messenger_sim.exe --session-key-for KEY_CODE
 * from this executable's folder and reads the one line it prints. A
 * developer aid for the simulator only: a real host gets its session key
 * from its own service. */

#include <stddef.h>

/* 1 with the key (NUL-terminated) in `out` when the helper exited 0 and
 * printed a non-empty line that fits in `size` bytes. */
int c_host_session_key_from_simulator(const char* key_code, char* out, size_t size);

#endif
