/* Every record of the C face as this compiler lays it out: one line per
 * record ("name size N") and per member ("name.member offset N"), for the
 * bindings' layout tests to compare with what they declare. */
#include <stddef.h>
#include <stdio.h>

#include "kelvo_sdk/kelvo_c.h"

/* The size is cast to unsigned so that it matches %u whatever width size_t has on this compiler. */
#define RECORD(type) printf("%s size %u\n", #type, (unsigned)sizeof(type))
/* The # operator turns the type and member names into the printed text, so each line names exactly
   what offsetof measured. */
#define MEMBER(type, member) printf("%s.%s offset %u\n", #type, #member, (unsigned)offsetof(type, member))

int main(void) {
  RECORD(kelvo_config);
  /* kelvo_config, kelvo_handlers and kelvo_privileged_contacts_request list a size member; the
     other records printed here list none. */
  MEMBER(kelvo_config, size);
  MEMBER(kelvo_config, app_id);
  MEMBER(kelvo_config, open_user_id);
  MEMBER(kelvo_config, timestamp);
  MEMBER(kelvo_config, nonce);
  MEMBER(kelvo_config, signature);
  MEMBER(kelvo_config, state);
  MEMBER(kelvo_config, launch_timeout_ms);

  RECORD(kelvo_key_code_event);
  MEMBER(kelvo_key_code_event, error_code);
  MEMBER(kelvo_key_code_event, error_message);
  MEMBER(kelvo_key_code_event, key_code);
  MEMBER(kelvo_key_code_event, expire_time);

  RECORD(kelvo_handlers);
  MEMBER(kelvo_handlers, size);
  MEMBER(kelvo_handlers, key_code);
  MEMBER(kelvo_handlers, messenger_launched);
  MEMBER(kelvo_handlers, user);

  /* Only the members named are printed; padding shows only as gaps between offsets and before the
     size. */
  RECORD(kelvo_contacts_result);
  MEMBER(kelvo_contacts_result, error_code);
  MEMBER(kelvo_contacts_result, error_message);
  MEMBER(kelvo_contacts_result, contact_count);
  MEMBER(kelvo_contacts_result, contact_ids);

  RECORD(kelvo_privileged_contacts_request);
  MEMBER(kelvo_privileged_contacts_request, size);
  MEMBER(kelvo_privileged_contacts_request, window);
  MEMBER(kelvo_privileged_contacts_request, selected_open_user_ids);
  MEMBER(kelvo_privileged_contacts_request, selected_open_user_id_count);
  MEMBER(kelvo_privileged_contacts_request, selected_tickets);
  MEMBER(kelvo_privileged_contacts_request, selected_ticket_count);

  RECORD(kelvo_privileged_contacts_result);
  MEMBER(kelvo_privileged_contacts_result, error_code);
  MEMBER(kelvo_privileged_contacts_result, error_message);
  MEMBER(kelvo_privileged_contacts_result, open_user_id_count);
  MEMBER(kelvo_privileged_contacts_result, open_user_ids);
  MEMBER(kelvo_privileged_contacts_result, selected_ticket);
  MEMBER(kelvo_privileged_contacts_result, expires_in);
  MEMBER(kelvo_privileged_contacts_result, selected_user_count);

  /* Lists the same members as kelvo_privileged_contacts_result, less selected_user_count. */
  RECORD(kelvo_dial_ticket_result);
  MEMBER(kelvo_dial_ticket_result, error_code);
  MEMBER(kelvo_dial_ticket_result, error_message);
  MEMBER(kelvo_dial_ticket_result, open_user_id_count);
  MEMBER(kelvo_dial_ticket_result, open_user_ids);
  MEMBER(kelvo_dial_ticket_result, selected_ticket);
  MEMBER(kelvo_dial_ticket_result, expires_in);
  /* The exit status is 0 whatever the layout; a mismatch is found by the tests that compare the
     printed lines. */
  return 0;
}
