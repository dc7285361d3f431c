/*
 * Builds the C records the tests pass in and the callbacks that record what comes back. Config
 * strings point into one static sample. Each handler or result callback finds its HandlerLog or
 * SelectionReport through the user pointer and copies what it got before running the test's
 * optional hook. CClientFixture starts the simulator and opens a client in SetUp, then closes the
 * client and stops the simulator in TearDown; OpenSession does the key-code handshake on that
 * client. VanishAfterAnswering swaps the simulator window's procedure so that a send fails after
 * it was already answered.
 */
#include "c_api_fixture.h"

#include "messenger_sim/auth_service.h"

namespace c_api_test {
namespace {

// Copies every field of the event before the hook runs, so a hook that closes the client still
// finds the event recorded.
void KELVO_CALL OnKeyCode(void* user, const kelvo_key_code_event* event) {
  auto* log = static_cast<HandlerLog*>(user);
  log->key_codes.push_back({event->error_code, event->error_message, event->key_code, event->expire_time});
  if (log->on_key_code) log->on_key_code();
}

void KELVO_CALL OnLaunched(void* user) { ++static_cast<HandlerLog*>(user)->launches; }

// Copies count strings; for a count of 0 or below the loop never runs and strings is not read, so
// a null array is fine there.
Names Copy(const char* const* strings, std::int32_t count) {
  Names names;
  for (std::int32_t i = 0; i < count; ++i) names.emplace_back(strings[i]);
  return names;
}

// Part shared by all result callbacks: counts the call and copies the error fields, then returns
// the report so the caller can add its type's own fields.
template <typename Result>
SelectionReport& Record(void* user, const Result& result) {
  auto* report = static_cast<SelectionReport*>(user);
  ++report->calls;
  report->error_code = result.error_code;
  report->error_message = result.error_message;
  return *report;
}

}  // namespace

kelvo_handlers RecordingHandlers(HandlerLog* log) {
  kelvo_handlers handlers{};
  handlers.size = sizeof handlers;
  handlers.key_code = &OnKeyCode;
  handlers.messenger_launched = &OnLaunched;
  handlers.user = log;
  return handlers;
}

kelvo_privileged_contacts_request PrivilegedRequest(std::uintptr_t window, const char* const* open_user_ids,
                                                    std::int32_t open_user_id_count, const char* const* tickets,
                                                    std::int32_t ticket_count) {
  kelvo_privileged_contacts_request request{};
  request.size = sizeof request;
  request.window = window;
  request.selected_open_user_ids = open_user_ids;
  request.selected_open_user_id_count = open_user_id_count;
  request.selected_tickets = tickets;
  request.selected_ticket_count = ticket_count;
  return request;
}

// Pointers come from a function-local static sample, so they stay valid for every config the tests
// make; members not set here, such as launch_timeout_ms, stay zero from value-initialization.
kelvo_config SampleCConfig() {
  // Pointers into a static copy of the sample identity.
  static const kvapi::Config sample = kvapi_test::SampleConfig();
  kelvo_config config{};
  config.size = sizeof config;
  config.app_id = sample.appid.c_str();
  config.open_user_id = sample.open_userid.c_str();
  config.timestamp = sample.timestamp;
  config.nonce = sample.noncestr.c_str();
  config.signature = sample.signature.c_str();
  config.state = sample.state.c_str();
  return config;
}

void KELVO_CALL RecordContacts(void* user, const kelvo_contacts_result* result) {
  SelectionReport& report = Record(user, *result);
  report.ids = Copy(result->contact_ids, result->contact_count);
  if (report.inside) report.inside();
}

void KELVO_CALL RecordPrivileged(void* user, const kelvo_privileged_contacts_result* result) {
  SelectionReport& report = Record(user, *result);
  report.ids = Copy(result->open_user_ids, result->open_user_id_count);
  report.ticket = result->selected_ticket;
  report.expires_in = result->expires_in;
  report.selected_user_count = result->selected_user_count;
  if (report.inside) report.inside();
}

void KELVO_CALL RecordDialTicket(void* user, const kelvo_dial_ticket_result* result) {
  SelectionReport& report = Record(user, *result);
  report.ids = Copy(result->open_user_ids, result->open_user_id_count);
  report.ticket = result->selected_ticket;
  report.expires_in = result->expires_in;
  if (report.inside) report.inside();
}

void CClientFixture::SetUp() {
  ASSERT_TRUE(sim.Start());
  const kelvo_config config = SampleCConfig();
  const kelvo_handlers handlers = RecordingHandlers(&log);
  ASSERT_EQ(kelvo_client_open(&config, &handlers, &client), KELVO_OK);
  ASSERT_NE(client, nullptr);
}

// The test may already have closed the client, so KELVO_ERROR_CLOSED is accepted too.
void CClientFixture::TearDown() {
  const kelvo_status closed = kelvo_client_close(client);
  EXPECT_TRUE(closed == KELVO_OK || closed == KELVO_ERROR_CLOSED) << closed;
  sim.Stop();
}

namespace {

messenger_sim::Simulator* g_vanishing_sim = nullptr;
WNDPROC g_sim_procedure = nullptr;

// The original procedure answers first. For WM_COPYDATA this one then stops the simulator and
// returns 0 with ERROR_INVALID_WINDOW_HANDLE as the last error, so the sender sees a failed send
// even though the answer went out.
LRESULT CALLBACK AnswerThenVanish(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const LRESULT answered = CallWindowProcW(g_sim_procedure, hwnd, message, wparam, lparam);
  if (message != WM_COPYDATA || g_vanishing_sim == nullptr) return answered;
  g_vanishing_sim->Stop();
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return 0;
}

}  // namespace

void VanishAfterAnswering(messenger_sim::Simulator* sim) {
  g_vanishing_sim = sim;
  // SetWindowLongPtrW returns the previous procedure, which AnswerThenVanish forwards to.
  g_sim_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(sim->ipc_window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AnswerThenVanish)));
}

void CClientFixture::ReopenWithLaunchTimeout(unsigned milliseconds) {
  ASSERT_EQ(kelvo_client_close(client), KELVO_OK);
  kelvo_config config = SampleCConfig();
  config.launch_timeout_ms = milliseconds;
  const kelvo_handlers handlers = RecordingHandlers(&log);
  ASSERT_EQ(kelvo_client_open(&config, &handlers, &client), KELVO_OK);
}

void CClientFixture::OpenSession() {
  const std::size_t before = log.key_codes.size();
  ASSERT_EQ(kelvo_client_request_key_code(client), KELVO_OK);
  // Counts from before, so a key code already in the log does not end the wait.
  ASSERT_TRUE(messenger_sim::PumpUntil([&] { return log.key_codes.size() > before; }));
  ASSERT_EQ(log.key_codes.back().error_code, 0);
  const std::string key = messenger_sim::AuthService::SessionKeyFor(log.key_codes.back().key_code);
  ASSERT_EQ(kelvo_client_set_session_key(client, key.c_str()), KELVO_OK);
}

}  // namespace c_api_test
