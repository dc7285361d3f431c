/*
 * kelvo_c.h: the C face of kelvo_sdk, for hosts that cannot use the C++ faces
 * (a host built by another compiler, C#, Python, ...).
 *
 * ABI. Plain, undecorated __cdecl exports, all named kelvo_*. No C++ type,
 * no exception and no allocation crosses the boundary. Every call returns a
 * kelvo_status, except the version and text functions.
 *
 * Versions. kelvo_api_version() returns (major << 16) | minor of the library
 * actually loaded; KELVO_C_API_VERSION is what this header describes.
 *   - A minor version may add functions, constants, status and result codes,
 *     and members at the end of records. Nothing present changes meaning.
 *   - A major version may change or remove anything; a host built for
 *     another major version must not load the library.
 * Every record the host fills starts with `size`, which the host sets to
 * sizeof the record it was compiled with. The library reads only the members
 * that size covers (later ones take their documented defaults) and refuses
 * a size smaller than version 2.0's record with KELVO_ERROR_INVALID_ARGUMENT.
 * Records the library fills for a callback are only appended to.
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
 * from another thread gets KELVO_ERROR_WRONG_THREAD. Clients on different
 * threads are independent.
 *
 * Exactly once. Every result callback handed over is called exactly once:
 * with the messenger's answer, or with a code of the library's own
 * (KELVO_RESULT_*): the client was closed or the library unloaded
 * (KELVO_RESULT_CANCELLED), the messenger could not be started, did not
 * announce itself in time, or went away. A host may release what it passed
 * as `user` inside the callback. The one exception is the end of the
 * process: callbacks still pending when the process exits (with the library
 * still loaded) are not called, since the host's code may already be gone.
 *
 * Two kinds of code. A kelvo_status says whether a call was taken
 * (kelvo_status_text). What the messenger made of it arrives later in an
 * error_code field: 0 for success, a KELVO_RESULT_* code of the library's
 * own (kelvo_result_text, also delivered as the error_message), or the
 * messenger's own code with its message, passed through as it came.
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
 *   5. kelvo_client_close (also allowed inside one of the client's callbacks).
 */
#ifndef KELVO_SDK_KELVO_C_H
#define KELVO_SDK_KELVO_C_H

#include <stddef.h>
#include <stdint.h>

#define KELVO_C_API_VERSION_MAJOR 2
#define KELVO_C_API_VERSION_MINOR 0
#define KELVO_C_API_VERSION ((KELVO_C_API_VERSION_MAJOR << 16) | KELVO_C_API_VERSION_MINOR)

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
  KELVO_ERROR_INVALID_ARGUMENT = 5, /* a negative count, or a record size too small */
  KELVO_ERROR_IN_CALLBACK = 6,      /* no longer returned: close inside a callback is deferred */
  KELVO_ERROR_WRONG_THREAD = 7,     /* the client was opened on another thread */
  KELVO_ERROR_NOT_READY = 8,        /* kelvo_client_check_user before any key code arrived */
  KELVO_ERROR_INTERNAL = 9,         /* the library failed inside (out of memory, ...) */
  KELVO_ERROR_NO_WINDOW = 10        /* open: the client's message window could not be made */
} kelvo_status;

/* Result codes the library itself puts into an error_code. Every other code
 * is the messenger's (or the link SDK's), passed through. */
#define KELVO_RESULT_OK 0
/* The messenger's main window is up without its IPC window. */
#define KELVO_RESULT_IPC_MISSING 4
/* No session key set yet, or an answer that is missing, does not decrypt or
 * has nothing readable in it. */
#define KELVO_RESULT_NO_SESSION 630001
#define KELVO_RESULT_BAD_CONTENT 630001
/* No open user id configured (the C++ host bridge's session callback). */
#define KELVO_RESULT_NO_OPEN_USER_ID 630004
/* The messenger was not running and could not be started. */
#define KELVO_RESULT_LAUNCH_FAILED 630005
/* The messenger went away before answering. */
#define KELVO_RESULT_MESSENGER_GONE 630006
/* While the messenger was starting, a later operation (or a newer link
 * request of the same kind) took this one's place. */
#define KELVO_RESULT_REPLACED 630007
/* The client was closed, or the library unloaded, before an answer came. */
#define KELVO_RESULT_CANCELLED 630008
/* The messenger was started but did not announce itself before the launch
 * deadline (kelvo_config.launch_timeout_ms). */
#define KELVO_RESULT_LAUNCH_TIMEOUT 630009

/* KELVO_C_API_VERSION of the library actually loaded. */
KELVO_C_API int KELVO_CALL kelvo_api_version(void);

/* Static English text for a status, and for a result code (the library's
 * own codes; "" for a code that is not the library's). Never NULL. */
KELVO_C_API const char* KELVO_CALL kelvo_status_text(kelvo_status status);
KELVO_C_API const char* KELVO_CALL kelvo_result_text(int64_t code);

/* ---- The messenger client ---------------------------------------------- */

typedef struct kelvo_client kelvo_client; /* opaque */

/* The signed identity, forwarded to the messenger unchanged, and the
 * client's options. Every string is required (use "" for an unused state).
 * Copied by kelvo_client_open. */
typedef struct kelvo_config {
  uint32_t size; /* sizeof(kelvo_config) */
  const char* app_id;
  const char* open_user_id;
  int32_t timestamp;
  const char* nonce;
  const char* signature;
  const char* state;
  /* How long a messenger the library started has to announce itself before
   * the waiting operation answers KELVO_RESULT_LAUNCH_TIMEOUT; 0: 30000. */
  uint32_t launch_timeout_ms;
} kelvo_config;

typedef struct kelvo_key_code_event {
  int64_t error_code;        /* 0: key_code is the messenger's code */
  const char* error_message; /* the messenger's text, the library's text for its own codes, or "" */
  const char* key_code;      /* "" on failure */
  int32_t expire_time;       /* the key code's lifetime as the messenger states it ("expire_time"), 0 if none */
} kelvo_key_code_event;

/* Each handler receives the record's `user`. key_code is required; the
 * others may be NULL. */
typedef struct kelvo_handlers {
  uint32_t size; /* sizeof(kelvo_handlers) */
  /* A key code to exchange for a session key. */
  void(KELVO_CALL* key_code)(void* user, const kelvo_key_code_event* event);
  /* The library has just started the messenger; the pending request goes
   * out when the messenger announces itself. */
  void(KELVO_CALL* messenger_launched)(void* user);
  void* user;
} kelvo_handlers;

typedef struct kelvo_contacts_result {
  int64_t error_code;
  const char* error_message;
  int32_t contact_count;
  const char* const* contact_ids; /* contact_count ids; "" for a contact without one */
} kelvo_contacts_result;

typedef struct kelvo_privileged_contacts_request {
  uint32_t size;    /* sizeof(kelvo_privileged_contacts_request) */
  uintptr_t window; /* a host window handle (HWND); sent as "hwnd" */
  const char* const* selected_open_user_ids;
  int32_t selected_open_user_id_count;
  const char* const* selected_tickets;
  int32_t selected_ticket_count;
} kelvo_privileged_contacts_request;

typedef struct kelvo_privileged_contacts_result {
  int64_t error_code; /* the exchange's code as it came */
  const char* error_message;
  int32_t open_user_id_count;
  const char* const* open_user_ids;
  const char* selected_ticket;
  int32_t expires_in; /* the ticket's lifetime as the messenger states it */
  int32_t selected_user_count;
} kelvo_privileged_contacts_result;

typedef struct kelvo_dial_ticket_result {
  int64_t error_code; /* the exchange's code as it came */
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

/* Closes the client: every pending result callback is called with
 * KELVO_RESULT_CANCELLED before this returns, its window goes, and every
 * later call with the handle gets KELVO_ERROR_CLOSED. Inside one of the
 * client's own callbacks the close is carried out when that callback
 * returns; the call answers KELVO_OK and the handle is closed from then on.
 * Clients still open when the library unloads are closed the same way. */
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
 * Link callbacks run on whichever thread the SDK answers on, each exactly
 * once: with code 0 and the SDK's values, or with a code of the library's
 * own and zero values: KELVO_RESULT_REPLACED when a newer get-window
 * (get-doc-code) request takes the pending one's place, and
 * KELVO_RESULT_CANCELLED when kelvo_link_uninit, the host's stop event or
 * the library's unload ends it. The bridge keeps its callbacks under a lock
 * and calls them outside it, so a callback may start the next request.
 *
 * The SDK's own interface passes windows as 32-bit values; here they are
 * pointer-width (uintptr_t), zero-extended from the SDK's value, so that a
 * host casts them straight to HWND on either architecture. Request
 * parameters keep the SDK's 32-bit width.
 */

typedef void(KELVO_CALL* kelvo_link_window_fn)(void* user, int64_t code, uintptr_t window);
typedef void(KELVO_CALL* kelvo_link_doc_code_fn)(void* user, int64_t code, uint32_t d1, uint32_t d2, uint32_t d3,
                                                uint32_t d4);
typedef void(KELVO_CALL* kelvo_link_user_info_views_fn)(void* user, int64_t code, const char* message,
                                                       uintptr_t view1, uintptr_t view2);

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
