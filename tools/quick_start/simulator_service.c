/* The quick start's "own service", for a run against messenger_sim.exe: the
 * simulator's key helper prints the session key it accepts. A real host
 * asks its own service instead. */
#include <stddef.h>

#include "key_helper.h"

int my_service_session_key(const char* key_code, char* key, size_t size);
int my_service_session_key(const char* key_code, char* key, size_t size) {
  return c_host_session_key_from_simulator(key_code, key, size);
}
