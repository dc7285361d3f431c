/*
 * Derives a 32-hex-digit session key from a key code: it hashes the code twice with 64-bit FNV-1a
 * under two different seeds, writes each hash as 16 hex digits, and terminates at out[32].
 */
#include "auth_stand_in.h"

#include <stdint.h>

static uint64_t fnv1a(const char* text, uint64_t seed) {
  uint64_t hash = 0xcbf29ce484222325ULL ^ seed;
  for (; *text != '\0'; ++text) {
    hash ^= (unsigned char)*text;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

static void write_hex(uint64_t value, char* out) {
  static const char digits[] = "0123456789abcdef";
  int i;
  for (i = 15; i >= 0; --i) {
    out[i] = digits[value & 0xf];
    value >>= 4;
  }
}

void c_host_session_key_for(const char* key_code, char out[C_HOST_SESSION_KEY_SIZE]) {
  write_hex(fnv1a(key_code, 0x534b31), out);      /* "SK1" */
  write_hex(fnv1a(key_code, 0x534b32), out + 16); /* "SK2" */
  out[32] = '\0';
}
