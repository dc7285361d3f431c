/* quick_start.c: a complete C host. It opens a client, obtains a session and
 * has the messenger pick privileged contacts, all on one thread that pumps
 * its window messages: answers and callbacks arrive through that loop. */
#include <stdio.h>
#include <windows.h>

#include <kelvo_sdk/kelvo_c.h>

/* Your own service turns a key code into a session key. */
int my_service_session_key(const char* key_code, char* key, size_t size);

static kelvo_client* client;
static int picked;

/* Answers arrive as sent messages, handled inside GetMessageW: a posted quit
 * message is what ends the loop. */
static void finish(int ok) {
  picked = ok;
  PostQuitMessage(0);
}

static void KELVO_CALL on_picked(void* user, const kelvo_privileged_contacts_result* result) {
  (void)user;
  printf("picked %d: code %lld %s\n", (int)result->open_user_id_count, (long long)result->error_code,
         result->error_message);
  for (int i = 0; i < result->open_user_id_count; ++i) printf("  %s\n", result->open_user_ids[i]);
  finish(result->error_code == 0);
}

static void KELVO_CALL on_key_code(void* user, const kelvo_key_code_event* event) {
  char key[128];
  (void)user;
  if (event->error_code != 0 || !my_service_session_key(event->key_code, key, sizeof key)) {
    printf("no session: code %lld %s\n", (long long)event->error_code, event->error_message);
    finish(0);
    return;
  }
  kelvo_client_set_session_key(client, key);
  const kelvo_privileged_contacts_request request = {.size = sizeof request};
  kelvo_client_select_privileged_contacts(client, &request, on_picked, NULL);
}

int main(void) {
  const kelvo_config config = {
      .size = sizeof config,
      .app_id = "app-kv",
      .open_user_id = "ou-alice",
      .timestamp = 1700000000,
      .nonce = "nonce-1",
      .signature = "sig-1",
      .state = "",
  };
  const kelvo_handlers handlers = {.size = sizeof handlers, .key_code = on_key_code};
  if (kelvo_client_open(&config, &handlers, &client) != KELVO_OK) return 1;
  kelvo_client_request_key_code(client); /* starts the messenger if it is not running */
  MSG message;
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  kelvo_client_close(client);
  return picked ? 0 : 1;
}
