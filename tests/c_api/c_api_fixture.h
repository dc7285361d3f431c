#pragma once

// A client opened through the C face against the in-process simulated
// messenger, with handlers and result callbacks that record what they get.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_c.h"
#include "messenger_sim/simulator.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "support/samples.h"
#include "support/traffic.h"

namespace c_api_test {

using Names = std::vector<std::string>;

struct KeyCodeEvent {
  std::int64_t error_code = 0;
  std::string error_message;
  std::string key_code;
  std::int32_t expire_time = 0;
};

// What the handlers saw; `on_key_code` runs inside the key_code handler.
struct HandlerLog {
  std::vector<KeyCodeEvent> key_codes;
  int launches = 0;
  std::function<void()> on_key_code;
};

kelvo_handlers RecordingHandlers(HandlerLog* log);

// A privileged-contacts request record, its size set.
kelvo_privileged_contacts_request PrivilegedRequest(std::uintptr_t window, const char* const* open_user_ids,
                                                    std::int32_t open_user_id_count, const char* const* tickets,
                                                    std::int32_t ticket_count);

// The identity of kvapi_test::SampleConfig, as C strings.
kelvo_config SampleCConfig();

// One result callback's record, strings copied.
struct SelectionReport {
  int calls = 0;
  std::int64_t error_code = -1;
  std::string error_message;
  Names ids;
  std::string ticket;
  std::int32_t expires_in = -1;
  std::int32_t selected_user_count = -1;
  // Runs inside the callback, after it was recorded.
  std::function<void()> inside;
};

void KELVO_CALL RecordContacts(void* user, const kelvo_contacts_result* result);
void KELVO_CALL RecordPrivileged(void* user, const kelvo_privileged_contacts_result* result);
void KELVO_CALL RecordDialTicket(void* user, const kelvo_dial_ticket_result* result);

// From now on the simulator's IPC window answers a request inside its send,
// then destroys itself and fails the send as a vanished window would.
void VanishAfterAnswering(messenger_sim::Simulator* sim);

class CClientFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Asks for the key code, waits for it, and sets the session key the
  // stand-in service makes of it.
  void OpenSession();

  // Opens the client anew, with the deadline for a launched messenger to
  // announce itself set to `milliseconds`.
  void ReopenWithLaunchTimeout(unsigned milliseconds);

  messenger_sim::Simulator sim;
  HandlerLog log;
  kelvo_client* client = nullptr;
};

}  // namespace c_api_test
