/*
 * kelvo_c.h: the C face of kelvo_sdk, for hosts that cannot use the C++ faces
 * (a host built by another compiler, C#, Python, ...).
 *
 * ABI. Plain, undecorated __cdecl exports of kelvo_sdk.dll, all named
 * kelvo_*. No C++ type, no exception and no allocation crosses the boundary.
 * Every call returns a kelvo_status (kelvo_api_version returns the version).
 *
 * Strings. UTF-8, zero-terminated. A pointer handed to a callback (strings,
 * string arrays, the event and result records) is valid only while that
 * callback runs: copy what you keep. Strings from the messenger are passed
 * through unchanged.
 *
 * Threads. A client belongs to the thread that opened it. That thread must
 * pump its window messages (GetMessage/DispatchMessage or PeekMessage):
 * answers arrive there, and every handler and result callback runs there,
 * often before the call that caused it has returned. A call with the client
 * from another thread gets KELVO_ERROR_WRONG_THREAD.
 *
 * Two kinds of code. A kelvo_status says whether a call was taken. What the
 * messenger made of it arrives later in an error_code field: 0 for success,
 * 630001 (no session key yet, or an answer that did not decrypt), 4 (the
 * messenger's main window is up without its IPC window) or the messenger's
 * own code, with its message.
 *
 * The session flow:
 *   1. kelvo_client_open with the signed identity and the handlers;
 *   2. kelvo_client_request_key_code: the key_code handler receives the
 *      messenger's key code (if the messenger is not running, the library
 *      starts it through its "kelvo" URL scheme, messenger_launched runs,
 *      and the request goes out when the messenger announces itself);
 *   3. the host exchanges the key code for a session key with its own
 *      service and hands it over with kelvo_client_set_session_key (allowed
 *      inside the key_code handler);
 *   4. the selections, each answered through its callback;
 *   5. kelvo_client_close (not from inside one of the client's callbacks).
 */
#ifndef KELVO_SDK_KELVO_C_H
#define KELVO_SDK_KELVO_C_H

#include <stdint.h>

/* Raised when the interface changes in a way a caller can see. */
#define KELVO_C_API_VERSION 1

#if defined(_WIN32)
#  define KELVO_CALL __cdecl
#  if defined(KELVO_SDK_BUILDING)
#    define KELVO_C_API __declspec(dllexport)
#  elif defined(KELVO_SDK_STATIC)
#    define KELVO_C_API
#  else
#    define KELVO_C_API __declspec(dllimport)
#  endif
#else
#  define KELVO_CALL
#  define KELVO_C_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum kelvo_status {
  KELVO_OK = 0,
  KELVO_ERROR_NULL_HANDLE = 1,      /* the client handle is NULL */
  KELVO_ERROR_UNKNOWN_HANDLE = 2,   /* not a handle this library handed out */
  KELVO_ERROR_CLOSED = 3,           /* the client was closed */
  KELVO_ERROR_NULL_ARGUMENT = 4,    /* a required pointer (string, record, callback, out) is NULL */
  KELVO_ERROR_INVALID_ARGUMENT = 5, /* a negative count */
  KELVO_ERROR_IN_CALLBACK = 6,      /* close while one of the client's calls or callbacks runs */
  KELVO_ERROR_WRONG_THREAD = 7,     /* the client was opened on another thread */
  KELVO_ERROR_NOT_READY = 8,        /* kelvo_client_check_user before any key code arrived */
  KELVO_ERROR_INTERNAL = 9          /* the library failed inside (out of memory, ...) */
} kelvo_status;

/* KELVO_C_API_VERSION of the library actually loaded. */
KELVO_C_API int KELVO_CALL kelvo_api_version(void);

/* ---- The messenger client ---------------------------------------------- */

typedef struct kelvo_client kelvo_client; /* opaque */

/* The signed identity, forwarded to the messenger unchanged. Every string is
 * required (use "" for an unused state). Copied by kelvo_client_open. */
typedef struct kelvo_config {
  const char* app_id;
  const char* open_user_id;
  int32_t timestamp;
  const char* nonce;
  const char* signature;
  const char* state;
} kelvo_config;

typedef struct kelvo_key_code_event {
  int64_t error_code;        /* 0: key_code is the messenger's code */
  const char* error_message; /* the messenger's text, or "" */
  const char* key_code;      /* "" on failure */
} kelvo_key_code_event;

/* Each handler receives the record's `user`. key_code is required; the
 * others may be NULL. */
typedef struct kelvo_handlers {
  /* A key code to exchange for a session key. */
  void(KELVO_CALL* key_code)(void* user, const kelvo_key_code_event* event);
  /* The library has just started the messenger; the pending request goes
   * out again when the messenger announces itself. */
  void(KELVO_CALL* messenger_launched)(void* user);
  /* The connection installed a renewed session key itself. */
  void(KELVO_CALL* session_key_renewed)(void* user);
  void* user;
} kelvo_handlers;

typedef struct kelvo_contacts_result {
  int64_t error_code;
  const char* error_message;
  int32_t contact_count;
  const char* const* contact_ids; /* contact_count ids; "" for a contact without one */
} kelvo_contacts_result;

typedef struct kelvo_privileged_contacts_request {
  int64_t window; /* a host window handle, widened; sent as "hwnd" */
  const char* const* selected_open_user_ids;
  int32_t selected_open_user_id_count;
  const char* const* selected_tickets;
  int32_t selected_ticket_count;
} kelvo_privileged_contacts_request;

typedef struct kelvo_privileged_contacts_result {
  int64_t error_code; /* the exchange's code in 32 bits, widened */
  const char* error_message;
  int32_t open_user_id_count;
  const char* const* open_user_ids;
  const char* selected_ticket;
  int32_t expires_in; /* the ticket's lifetime as the messenger states it */
  int32_t selected_user_count;
} kelvo_privileged_contacts_result;

typedef struct kelvo_dial_ticket_result {
  int64_t error_code; /* the exchange's code in 32 bits, widened */
  const char* error_message;
  int32_t open_user_id_count;
  const char* const* open_user_ids;
  const char* selected_ticket;
  int32_t expires_in;
} kelvo_dial_ticket_result;

typedef void(KELVO_CALL* kelvo_contacts_fn)(void* user, const kelvo_contacts_result* result);
typedef void(KELVO_CALL* kelvo_privileged_contacts_fn)(void* user, const kelvo_privileged_contacts_result* result);
typedef void(KELVO_CALL* kelvo_dial_ticket_fn)(void* user, const kelvo_dial_ticket_result* result);

/* Opens a client on the calling thread (which creates its message-only
 * window). *out_client is set only on KELVO_OK. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_open(const kelvo_config* config, const kelvo_handlers* handlers,
                                                       kelvo_client** out_client);

/* Asks the messenger for a key code; the key_code handler answers. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_request_key_code(kelvo_client* client);

/* Whether `open_user_id` is the configured one, byte for byte: a check on a
 * session obtained for the last key code. KELVO_ERROR_NOT_READY before the
 * first key_code event. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_check_user(kelvo_client* client, const char* open_user_id,
                                                             int* out_matches);

/* The session key made of the key code. "" closes the session again. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_set_session_key(kelvo_client* client, const char* session_key);

/* The messenger picks contacts. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_select_contacts(kelvo_client* client, kelvo_contacts_fn callback,
                                                                  void* user);

/* The messenger picks privileged contacts; the logged-in user is the
 * configured open user id. A count of 0 allows a NULL array. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_select_privileged_contacts(
    kelvo_client* client, const kelvo_privileged_contacts_request* request, kelvo_privileged_contacts_fn callback,
    void* user);

/* The messenger picks users to dial into `meeting_id`. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_select_user_dial_ticket(kelvo_client* client,
                                                                          const char* meeting_id,
                                                                          kelvo_dial_ticket_fn callback, void* user);

/* Closes the client: its window goes, pending callbacks are dropped uncalled,
 * and every later call with the handle gets KELVO_ERROR_CLOSED. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_client_close(kelvo_client* client);

/* ---- Which library, and its log -------------------------------------- */
/*
 * kelvo_client.dll (x86 and x64) stands alone: everything above, and the log
 * handler below. It imports Windows system DLLs only. kelvo_sdk.dll (x86,
 * loaded by the meeting application) has everything above and the kelvo_link_*
 * functions further down, and writes its lines to the host framework's log;
 * it has no kelvo_set_log_handler.
 *
 * The log. Without a handler nothing is written anywhere. With one, each line
 * of level <= min_level goes to it: the C face's refusals (which call, which
 * status), a host callback that threw, and the session's steps at
 * KELVO_LOG_INFO. Secrets (session keys, key codes) appear only as
 * "<redacted:N bytes>". `line` is UTF-8, "function: message", valid only
 * during the call.
 *
 * Threads and re-entry. The handler runs on the thread whose call or callback
 * wrote the line: a client's own thread, or for a refused call the thread
 * that made it; one line at a time across threads. It may call
 * kelvo_set_log_handler and other library functions; lines those calls write
 * are dropped, not delivered into the handler again. It must not wait for
 * another thread that is calling the library. Once kelvo_set_log_handler
 * returns, the previous handler is not called again (a delivery in progress
 * on another thread is waited for), so its `user` may be freed. The handler
 * is process-wide; a NULL handler removes it.
 */
#define KELVO_LOG_ERROR 1
#define KELVO_LOG_WARNING 3
#define KELVO_LOG_INFO 6

typedef void(KELVO_CALL* kelvo_log_fn)(void* user, int level, const char* line);

/* kelvo_client.dll only. A line goes to `handler` when its level is at most
 * `min_level` (KELVO_LOG_WARNING: errors and warnings; 0 or less: none).
 * Returns KELVO_OK. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_set_log_handler(int min_level, kelvo_log_fn handler, void* user);

/* ---- The link SDK bridge ----------------------------------------------- */
/*
 * The process-wide bridge to the messenger's link SDK (KVLink.dll), as far as
 * a host can drive it by calls. Starting and stopping the SDK, its login
 * with an SDK code and docker id, and the user's ticket are not calls: the
 * host framework delivers them as events on its link channel, and the bridge
 * reports start-up and login results back on that channel. A host without
 * that framework cannot reach them from here; without a ticket,
 * kelvo_link_get_user_info_views answers 5 at once.
 *
 * Link callbacks run on whichever thread the SDK answers on. A get-window or
 * get-doc-code request replaces the pending one of its kind, whose callback
 * is then never called; kelvo_link_uninit drops both uncalled.
 */

typedef void(KELVO_CALL* kelvo_link_window_fn)(void* user, uint32_t window);
typedef void(KELVO_CALL* kelvo_link_doc_code_fn)(void* user, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4);
typedef void(KELVO_CALL* kelvo_link_user_info_views_fn)(void* user, int32_t code, const char* message, uint32_t v3,
                                                       uint32_t v4);

/* Keeps the SDK's start-up values (the SDK starts on the host's start
 * event). first_text and third_text are required; log_path may be NULL.
 * The DPI is scale x 96. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_link_init(const char* first_text, const char* log_path,
                                                     const char* third_text, float scale);

/* Ends the SDK; *out_sdk_result receives the SDK's own result. */
KELVO_C_API kelvo_status KELVO_CALL kelvo_link_uninit(int32_t* out_sdk_result);

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_get_window(uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4,
                                                           kelvo_link_window_fn callback, void* user);

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_get_doc_code(uint32_t p1, uint32_t p2, uint32_t p3,
                                                             kelvo_link_doc_code_fn callback, void* user);

KELVO_C_API kelvo_status KELVO_CALL kelvo_link_get_user_info_views(uint32_t p1, uint64_t meeting_id, int32_t sence,
                                                                    uint32_t p5, uint32_t p6,
                                                                    kelvo_link_user_info_views_fn callback,
                                                                    void* user);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* KELVO_SDK_KELVO_C_H */
