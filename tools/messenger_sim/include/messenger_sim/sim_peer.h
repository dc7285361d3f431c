/*
 * sim_peer.h: the simulated messenger as a shared library with a plain C
 * interface, for tests of hosts that cannot link C++: a Python or C# host
 * loads it beside the client library, and both meet in the process's one
 * window system. Only where the window system is in-process (non-Windows
 * builds); on Windows the messenger is messenger_sim.exe.
 *
 * Every function runs on the thread that pumps the client's messages.
 * Functions returning int answer 1 for done and 0 for refused.
 */
#ifndef MESSENGER_SIM_SIM_PEER_H
#define MESSENGER_SIM_SIM_PEER_H

#include <stdint.h>

#if defined(_WIN32)
#  define KELVO_SIM_PEER_API __declspec(dllexport)
#else
#  define KELVO_SIM_PEER_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A clean desktop: every window, scheme, timer and queued message goes, the
 * running messenger (started here or launched) with it. */
KELVO_SIM_PEER_API void kelvo_sim_peer_reset(void);

/* Brings the messenger's windows up (as a user starts it) / takes them down. */
KELVO_SIM_PEER_API int kelvo_sim_peer_start(void);
KELVO_SIM_PEER_API void kelvo_sim_peer_stop(void);
/* Whether a messenger window exists. */
KELVO_SIM_PEER_API int kelvo_sim_peer_running(void);

/* One line of the scenario language, applied to the messenger started here
 * or, when none runs, to the one launched last. `reply` (may be NULL)
 * receives the answer or the reason of a refusal, cut to reply_size. */
KELVO_SIM_PEER_API int kelvo_sim_peer_apply(const char* line, char* reply, int32_t reply_size);

/* "kelvo:" URLs start a messenger that announces itself (launch != 0) or
 * open but start nothing (0); kelvo_sim_peer_unregister_scheme makes
 * launching fail. */
KELVO_SIM_PEER_API int kelvo_sim_peer_register_scheme(int launch);
KELVO_SIM_PEER_API void kelvo_sim_peer_unregister_scheme(void);

/* The next `count` selections open a picker in which the person cancels:
 * each answers 40010 from the message loop a moment later. */
KELVO_SIM_PEER_API void kelvo_sim_peer_cancel_next_picks(int32_t count);

/* Request messages the running messenger received. */
KELVO_SIM_PEER_API int32_t kelvo_sim_peer_requests_received(void);
/* Answers held back by a "late" behaviour. */
KELVO_SIM_PEER_API int32_t kelvo_sim_peer_held_count(void);
/* Live windows of the whole window system. */
KELVO_SIM_PEER_API int32_t kelvo_sim_peer_window_count(void);

/* The host's stand-in service and the messenger agree on these; written
 * zero-terminated into `out`, NUL-terminated and cut to out_size. Returns
 * the full length. */
KELVO_SIM_PEER_API int32_t kelvo_sim_peer_key_code_for(const char* app_id, const char* login_id, char* out,
                                                      int32_t out_size);
KELVO_SIM_PEER_API int32_t kelvo_sim_peer_session_key_for(const char* key_code, char* out, int32_t out_size);

/* Dispatches this thread's messages for `milliseconds`, whatever comes. */
KELVO_SIM_PEER_API void kelvo_sim_peer_pump_for(int32_t milliseconds);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* MESSENGER_SIM_SIM_PEER_H */
