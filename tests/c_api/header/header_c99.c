/* kelvo_c.h alone, as strict C99: every type and entry point is usable. */
#include <kelvo_sdk/kelvo_c.h>

/* C99 has no _Static_assert: a negative array size fails the build. */
#define HEADER_CHECK(name, condition) typedef char header_check_##name[(condition) ? 1 : -1]

/* The status enum must have the width of int, so a C host and the library agree on what every
   entry point returns. */
HEADER_CHECK(status_is_int_sized, sizeof(kelvo_status) == sizeof(int));
/* Result codes are 8 bytes wide, the same width as the int64_t that kelvo_result_text takes. */
HEADER_CHECK(error_code_first, sizeof(((kelvo_contacts_result*)0)->error_code) == 8);
/* Every result and event record carries its code at that same 8-byte width, not only the contacts
   result. */
HEADER_CHECK(codes_are_one_width, sizeof(((kelvo_privileged_contacts_result*)0)->error_code) == 8 &&
                                      sizeof(((kelvo_dial_ticket_result*)0)->error_code) == 8 &&
                                      sizeof(((kelvo_key_code_event*)0)->error_code) == 8);
/* The request's window field holds a pointer-wide handle, whatever the pointer width of the build. */
HEADER_CHECK(windows_are_pointer_wide, sizeof(((kelvo_privileged_contacts_request*)0)->window) == sizeof(void*));
/* The combined version is the major number shifted 16 bits left and ORed with the minor; for
   example, major 1 and minor 2 give 65538. */
HEADER_CHECK(version_is_major_minor, KELVO_C_API_VERSION == ((KELVO_C_API_VERSION_MAJOR << 16) | KELVO_C_API_VERSION_MINOR));

/* The handler uses the KELVO_CALL convention so it can be stored in handlers.key_code; reading
   key_code checks that the event field exists. */
static void KELVO_CALL on_key_code(void* user, const kelvo_key_code_event* event) {
  (void)user;
  (void)event->key_code;
}

int header_c99_uses_everything(void);
int header_c99_uses_everything(void) {
  /* Each record's first member is its own size, and plain C99 brace initialisation with zeroes for
     the rest must compile. */
  kelvo_handlers handlers = {sizeof(kelvo_handlers), 0, 0, 0};
  kelvo_contacts_fn contacts = 0;
  kelvo_privileged_contacts_fn privileged = 0;
  kelvo_dial_ticket_fn dial = 0;
  kelvo_link_window_fn window = 0;
  kelvo_link_doc_code_fn doc_code = 0;
  kelvo_link_user_info_views_fn views = 0;
  kelvo_privileged_contacts_request request = {sizeof(kelvo_privileged_contacts_request), 0, 0, 0, 0, 0};
  kelvo_config config = {sizeof(kelvo_config), "app", "user", 0, "nonce", "signature", "", 0};
  /* Each entry point's address is taken against a spelled-out signature, so a change to the
     header's declaration fails the build. */
  const char* (KELVO_CALL *status_text)(kelvo_status) = &kelvo_status_text;
  const char* (KELVO_CALL *result_text)(int64_t) = &kelvo_result_text;
  kelvo_client* client = 0;
  int (KELVO_CALL *version)(void) = &kelvo_api_version;
  handlers.key_code = &on_key_code;
  (void)handlers;
  (void)contacts;
  (void)privileged;
  (void)dial;
  (void)window;
  (void)doc_code;
  (void)views;
  (void)request;
  (void)config;
  (void)client;
  (void)version;
  (void)status_text;
  (void)result_text;
  /* The enum constants are used in one integer expression, which checks that C accepts them as
     integer constants. */
  return KELVO_C_API_VERSION + (int)KELVO_ERROR_NO_WINDOW + (int)(KELVO_RESULT_CANCELLED - KELVO_RESULT_LAUNCH_TIMEOUT);
}
