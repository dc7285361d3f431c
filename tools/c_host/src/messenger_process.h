#ifndef C_HOST_MESSENGER_PROCESS_H
#define C_HOST_MESSENGER_PROCESS_H

/* messenger_sim.exe as a process of its own: the host registers it as the
 * handler of the "kelvo" URL scheme, as the messenger's installer would, so
 * that the library starts it; at the end the host asks it to quit. */

#include <wchar.h>

/* The messenger to register and start, UTF-8; 0 when it does not fit. By
 * default, messenger_sim.exe beside this program. */
int c_host_set_messenger_path(const char* path);

/* The path set, or "<folder of this executable>messenger_sim.exe"; 0 when it
 * does not fit in `size` characters. */
int c_host_simulator_path(wchar_t* out, int size);

/* 1 when HKCR\kelvo opens that messenger. */
int c_host_register_messenger(void);
void c_host_unregister_messenger(void);

/* Starts that messenger and waits for its
 * IPC window; 1 when it is up. */
int c_host_start_messenger(void);

/* 1 while the messenger's IPC window exists. */
int c_host_messenger_running(void);

/* Asks a running simulator to quit and waits for its window to go; 1 when
 * none runs afterwards. */
int c_host_quit_messenger(void);

/* Dispatches this thread's window messages until *flag is non-zero or
 * `limit_ms` passes; returns 1 when *flag was set. */
int c_host_pump_until(const int* flag, unsigned limit_ms);
/* The same until running() returns `want`. */
int c_host_pump_until_running(int want, unsigned limit_ms);

#endif
