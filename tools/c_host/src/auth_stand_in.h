#ifndef C_HOST_AUTH_STAND_IN_H
#define C_HOST_AUTH_STAND_IN_H

/* The host's own service turns a key code into a session key. Here it is the
 * same stand-in derivation the messenger simulator trusts (FNV-1a, 64 bits,
 * two seeds, 32 hex digits), written in C so that any host compiler builds
 * it; a test holds it to the simulator's. */

#ifdef __cplusplus
extern "C" {
#endif

#define C_HOST_SESSION_KEY_SIZE 33 /* 32 hex digits and the terminator */

void c_host_session_key_for(const char* key_code, char out[C_HOST_SESSION_KEY_SIZE]);

#ifdef __cplusplus
}
#endif

#endif
