/* c_host: a host written in C that drives the library through kelvo_c.h
 * only, against messenger_sim.exe started through the "kelvo" URL scheme.
 * It prints each step with what came back and exits 0 only when every step
 * gave what it should. Built by mingw gcc and, for the MSVC ABI, by clang
 * with lld-link; against kelvo_client.dll, or with C_HOST_KELVO_SDK against
 * kelvo_sdk.dll (which adds the link bridge and has no log handler).
 *
 *   --messenger-up     start the messenger first; it must not be launched again
 *   --key-helper       the session key from the simulator's key helper
 *                      (messenger_sim.exe --session-key-for) rather than from
 *                      the stand-in of the host's service compiled in
 *   --messenger PATH   the messenger to register and start (default: the
 *                      messenger_sim.exe beside this program)
 *   --verbose          print the library's log lines (kelvo_client.dll) */

#include <stdio.h>
#include <string.h>

#include <kelvo_sdk/kelvo_c.h>

#include "auth_stand_in.h"
#include "key_helper.h"
#include "messenger_process.h"

/* Longest wait for any single asynchronous answer, in milliseconds. */
#define LIMIT_MS 20000u

/* Counts failed reports; any failure before the client opens skips the client steps, and the count
   decides the exit code. */
static int g_failures = 0;
static int g_key_helper = 0; /* --key-helper */

/* The status column has a fixed width so that ok and FAILED rows line up. */
static void report(const char* step, int ok, const char* detail) {
  printf("%-34s %s  %s\n", step, ok ? "ok    " : "FAILED", detail);
  if (!ok) ++g_failures;
}

/* Passes only when the status equals the expected one, which may itself be an error status, as in
   run_bad_input. */
static void report_status(const char* step, kelvo_status got, kelvo_status want) {
  char detail[64];
  sprintf(detail, "status %d (want %d)", (int)got, (int)want);
  report(step, got == want, detail);
}

/* ---- What the handlers and callbacks received (copied) ---- */

typedef struct session_state {
  kelvo_client* client;
  /* Raised by on_key_code and polled by c_host_pump_until. */
  int key_code_seen;
  /* Counted by on_launched; expected to be 0 when the messenger was already up and 1 otherwise. */
  int launches;
  long long key_code_error;
  char key_code[128];
} session_state;

/* Always terminates the copy; longer text is cut to size - 1 characters. text must not be NULL. */
static void copy_text(char* out, size_t size, const char* text) {
  strncpy(out, text, size - 1);
  out[size - 1] = '\0';
}

/* Copies the key code into the state's own buffer and raises key_code_seen last, after the fields
   it guards are written. */
static void KELVO_CALL on_key_code(void* user, const kelvo_key_code_event* event) {
  session_state* state = (session_state*)user;
  state->key_code_error = (long long)event->error_code;
  copy_text(state->key_code, sizeof(state->key_code), event->key_code);
  state->key_code_seen = 1;
}

static void KELVO_CALL on_launched(void* user) { ++((session_state*)user)->launches; }

typedef struct selection_state {
  int done;
  long long error_code;
  int count;
  char first_id[64];
  char ticket[128];
  int expires_in;
} selection_state;

/* Shared by all three selection callbacks; it keeps only the count and the first id, and sets done
   last so the waiting pump finds the other fields filled. */
static void record(selection_state* s, long long code, int count, const char* const* ids, const char* ticket,
                   int expires_in) {
  s->error_code = code;
  s->count = count;
  /* With no ids, the first id is recorded as empty instead of reading ids[0]. */
  copy_text(s->first_id, sizeof(s->first_id), count > 0 ? ids[0] : "");
  copy_text(s->ticket, sizeof(s->ticket), ticket);
  s->expires_in = expires_in;
  s->done = 1;
}

static void KELVO_CALL on_contacts(void* user, const kelvo_contacts_result* r) {
  /* Plain contact results carry no ticket or expiry, so these are recorded as empty and 0. */
  record((selection_state*)user, (long long)r->error_code, r->contact_count, r->contact_ids, "", 0);
}

static void KELVO_CALL on_privileged(void* user, const kelvo_privileged_contacts_result* r) {
  record((selection_state*)user, (long long)r->error_code, r->open_user_id_count, r->open_user_ids,
         r->selected_ticket, r->expires_in);
}

static void KELVO_CALL on_dial_ticket(void* user, const kelvo_dial_ticket_result* r) {
  record((selection_state*)user, (long long)r->error_code, r->open_user_id_count, r->open_user_ids,
         r->selected_ticket, r->expires_in);
}

#ifdef C_HOST_KELVO_SDK
/* Stays -1 until on_views runs; run_link expects 5. */
static int g_views_code = -1;

static void KELVO_CALL on_views(void* user, int64_t code, const char* message, uintptr_t view1, uintptr_t view2) {
  (void)user;
  (void)message;
  (void)view1;
  (void)view2;
  g_views_code = (int)code;
}
#endif

/* Closes its client from inside the result callback: carried out once the
 * callback returns. */
typedef struct closing_state {
  kelvo_client* client;
  int done;
  kelvo_status close_inside;
} closing_state;

/* Closes the client from inside its own result callback; main expects KELVO_OK from this close and
   KELVO_ERROR_CLOSED from the next call. */
static void KELVO_CALL on_contacts_then_close(void* user, const kelvo_contacts_result* r) {
  closing_state* s = (closing_state*)user;
  (void)r;
  s->close_inside = kelvo_client_close(s->client);
  s->done = 1;
}

/* ---- The steps ---- */

static void report_selection(const char* step, const selection_state* s, int want_count, int want_ticket) {
  char detail[256];
  /* Requires an answer with no error and the expected id count; where a ticket is wanted, the
     ticket must be non-empty with a positive expiry. */
  const int ok = s->done && s->error_code == 0 && s->count == want_count &&
                 (!want_ticket || (s->ticket[0] != '\0' && s->expires_in > 0));
  sprintf(detail, "code %lld, %d ids (first %s), ticket \"%s\", expires in %d", s->error_code, s->count,
          s->first_id, s->ticket, s->expires_in);
  report(step, ok, s->done ? detail : "no answer");
}

/* Order matters here: the key code has to arrive before a session key can be derived from it, and
   the session key is set last. */
static void run_session(session_state* state, int messenger_up) {
  char session_key[C_HOST_SESSION_KEY_SIZE] = "";
  char detail[256];
  int matches = -1;
  const int want_launches = messenger_up ? 0 : 1;
  report_status(messenger_up ? "request key code (messenger up)" : "request key code (messenger down)",
                kelvo_client_request_key_code(state->client), KELVO_OK);
  /* A timeout here shows up in the next report as a missing key code. */
  c_host_pump_until(&state->key_code_seen, LIMIT_MS);
  sprintf(detail, "%d launch(es), code %lld, key code %s", state->launches, state->key_code_error,
          state->key_code_seen ? "received" : "missing");
  report(messenger_up ? "no launch, key code" : "messenger launched, key code",
         state->launches == want_launches && state->key_code_seen && state->key_code_error == 0 &&
             state->key_code[0] != '\0',
         detail);
  /* matches starts at -1 so that a value the call never wrote fails the next check. */
  report_status("user check", kelvo_client_check_user(state->client, "ou-alice", &matches), KELVO_OK);
  report("user check matches", matches == 1, matches == 1 ? "ou-alice is the configured user" : "mismatch");
  if (g_key_helper) {
    /* The simulator says which key it accepts; a real host asks its own service. */
    report("session key from the key helper",
           c_host_session_key_from_simulator(state->key_code, session_key, sizeof(session_key)),
           "messenger_sim.exe --session-key-for");
  } else {
    c_host_session_key_for(state->key_code, session_key); /* the host's own service */
  }
  report_status("set session key", kelvo_client_set_session_key(state->client, session_key), KELVO_OK);
}

/* Each selection is waited for before the next one starts; all three expect 3 ids back, and the
   last two also expect a ticket. */
static void run_selections(kelvo_client* client) {
  static const char* const selected[] = {"ou-bob"};
  kelvo_privileged_contacts_request request;
  selection_state contacts, privileged, dial;
  memset(&contacts, 0, sizeof(contacts));
  memset(&privileged, 0, sizeof(privileged));
  memset(&dial, 0, sizeof(dial));
  /* Zeroed and given its own size, so fields this host does not set read as empty. */
  memset(&request, 0, sizeof(request));
  request.size = sizeof(request);
  request.selected_open_user_ids = selected;
  request.selected_open_user_id_count = 1;

  report_status("select contacts", kelvo_client_select_contacts(client, &on_contacts, &contacts), KELVO_OK);
  c_host_pump_until(&contacts.done, LIMIT_MS);
  report_selection("  contacts", &contacts, 3, 0);
  report_status("select privileged contacts",
                kelvo_client_select_privileged_contacts(client, &request, &on_privileged, &privileged), KELVO_OK);
  c_host_pump_until(&privileged.done, LIMIT_MS);
  report_selection("  privileged contacts", &privileged, 3, 1);
  report_status("select user dial ticket",
                kelvo_client_select_user_dial_ticket(client, "meeting-42", &on_dial_ticket, &dial), KELVO_OK);
  c_host_pump_until(&dial.done, LIMIT_MS);
  report_selection("  user dial ticket", &dial, 3, 1);
}

/* Each call passes NULL where a value is required and expects the matching error status. */
static void run_bad_input(kelvo_client* client) {
  report_status("null handle", kelvo_client_request_key_code(NULL), KELVO_ERROR_NULL_HANDLE);
  report_status("null string", kelvo_client_set_session_key(client, NULL), KELVO_ERROR_NULL_ARGUMENT);
  report_status("null callback", kelvo_client_select_contacts(client, NULL, NULL), KELVO_ERROR_NULL_ARGUMENT);
}

#ifdef C_HOST_KELVO_SDK
static void run_link(void) {
  int32_t sdk_result = -1;
  report_status("link: keep start-up values", kelvo_link_init("host", NULL, "c_host", 1.25f), KELVO_OK);
  /* No pump follows, so the check below counts only if on_views ran before this call returned. */
  report_status("link: user info views",
                kelvo_link_get_user_info_views(1, 1234567ull, 0, 0, 0, &on_views, NULL), KELVO_OK);
  report("  no ticket: code 5 at once", g_views_code == 5, g_views_code == 5 ? "code 5" : "other code");
  /* sdk_result starts at -1 so that a value the call never wrote fails the check. */
  report_status("link: uninit", kelvo_link_uninit(&sdk_result), KELVO_OK);
  report("  SDK result", sdk_result == 0, sdk_result == 0 ? "0" : "non-zero");
}
#else
static void KELVO_CALL print_log_line(void* user, int level, const char* line) {
  (void)user;
  printf("  log %d: %s\n", level, line);
}
#endif

int main(int argc, char** argv) {
  /* The same identity as SampleConfig in the test suites, a user the simulator's directory knows. */
  static const kelvo_config config = {
      .size = sizeof(kelvo_config),
      .app_id = "app-kv",
      .open_user_id = "ou-alice",
      .timestamp = 1700000000,
      .nonce = "nonce-1",
      .signature = "sig-1",
      .state = "",
  };
  session_state state;
  closing_state closing;
  kelvo_handlers handlers;
  int messenger_up = 0;
  int verbose = 0;
  int i;
  /* An unknown argument, or --messenger with no value after it, prints the usage and exits 2. */
  for (i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--messenger-up") == 0) {
      messenger_up = 1;
    } else if (strcmp(argv[i], "--key-helper") == 0) {
      g_key_helper = 1;
    } else if (strcmp(argv[i], "--verbose") == 0) {
      verbose = 1;
    } else if (strcmp(argv[i], "--messenger") == 0 && i + 1 < argc) {
      /* A path that cannot be converted counts as a failure, so the client steps are skipped
         later. */
      if (!c_host_set_messenger_path(argv[++i])) report("messenger path", 0, argv[i]);
    } else {
      printf("usage: c_host [--messenger-up] [--key-helper] [--messenger PATH] [--verbose]\n");
      return 2;
    }
  }
  memset(&state, 0, sizeof(state));
  memset(&handlers, 0, sizeof(handlers));
  memset(&closing, 0, sizeof(closing));
  handlers.size = sizeof(handlers);
  handlers.key_code = &on_key_code;
  handlers.messenger_launched = &on_launched;
  /* state is the user pointer for both handlers, which cast it back to session_state. */
  handlers.user = &state;

  report("C face version", kelvo_api_version() == KELVO_C_API_VERSION, "header and library agree");
#ifdef C_HOST_KELVO_SDK
  (void)verbose;
#else
  if (verbose) report_status("log handler", kelvo_set_log_handler(KELVO_LOG_INFO, &print_log_line, NULL), KELVO_OK);
#endif
  /* Quits any messenger left from an earlier run, so that the launch count in run_session starts
     from nothing; success means none is running afterwards. */
  report("no messenger from an earlier run", c_host_quit_messenger(), "");
  /* Registers the URL scheme so that the library can start the simulator through it when the
     simulator is not up. */
  report("register the kelvo scheme", c_host_register_messenger(), "messenger_sim.exe");
  if (messenger_up) report("start the messenger", c_host_start_messenger(), "messenger_sim.exe");
  report_status("open client", kelvo_client_open(&config, &handlers, &state.client), KELVO_OK);
  /* Any failure so far, including a client that did not open, skips every step that needs the
     client. */
  if (g_failures == 0) {
    run_session(&state, messenger_up);
    run_selections(state.client);
    run_bad_input(state.client);
#ifdef C_HOST_KELVO_SDK
    run_link();
#endif
    closing.client = state.client;
    report_status("select, then close inside the callback",
                  kelvo_client_select_contacts(state.client, &on_contacts_then_close, &closing), KELVO_OK);
    c_host_pump_until(&closing.done, LIMIT_MS);
    report_status("  close inside a callback", closing.close_inside, KELVO_OK);
    report_status("call after close", kelvo_client_request_key_code(state.client), KELVO_ERROR_CLOSED);
  }
  /* Runs whether or not the client steps ran, so no messenger stays behind; the scheme is then
     removed from the registry. */
  report("messenger quits", c_host_quit_messenger(), "");
  c_host_unregister_messenger();
  printf("%s\n", g_failures == 0 ? "c_host: every step gave what it should" : "c_host: some steps FAILED");
  fflush(stdout);
  return g_failures == 0 ? 0 : 1;
}
