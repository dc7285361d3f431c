// The three selections. Their callbacks usually run before the call returns
// (the messenger answers inside SendMessageW); on the launch path they run
// later, from the message loop, once the launched messenger has announced
// itself.

#include <string>
#include <vector>

#include "demo.h"
#include "kelvo_sdk/kelvo_sdk.h"

namespace host_demo {
namespace {

// Comma-separated; an empty list gives "(none)", so {"ou-a", "ou-b"} prints as "ou-a, ou-b".
std::string JoinList(const std::vector<std::string>& items) {
  if (items.empty()) return "(none)";
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

void Demo::RunContacts() {
  report_.Step("SelectContact");
  BeforeStep(StepId::kContacts);
  // When the scenario has the messenger down but it is running at this point, it is made to quit
  // so this selection also has to launch it; pending wire records are printed first so they come
  // before the quit.
  if (options_.scenario.messenger_down && messenger_->IsRunning()) {
    ShowWire();
    report_.Line("msgr", "the messenger quits, so that the selection has to launch it too");
    messenger_->Quit();
  }
  Outcome& outcome = outcomes_[StepId::kContacts];
  report_.Line("host", "-> SelectContact(callback)");
  // May run before SelectContact returns or, on the launch path, later from the pump; every run
  // appends its code, and the ids are listed only for code 0.
  sdk_->SelectContact([this](kvapi::Status status, const std::vector<kvapi::ContactNode>& contacts) {
    outcomes_[StepId::kContacts].codes.push_back(status.error_code);
    report_.Code("sdk", "contacts callback", status.error_code, status.error_message);
    std::vector<std::string> ids;
    for (const auto& contact : contacts) ids.push_back(contact.id);
    if (status.error_code == 0) report_.Line("", "   " + std::to_string(ids.size()) + " contacts: " + JoinList(ids));
  });
  // The wait lasts until the expected number of codes is in, so a callback that runs twice is
  // counted twice.
  AwaitAndJudge(StepId::kContacts, outcome);
}

void Demo::RunPrivileged() {
  report_.Step("SelectPrivilegedContant");
  BeforeStep(StepId::kPrivileged);
  // Sent as the contacts already selected; the trailing 0 is the host window argument.
  const std::vector<std::string> already_selected = {"ou-bob"};
  Outcome& outcome = outcomes_[StepId::kPrivileged];
  report_.Line("host", "-> SelectPrivilegedContant(already selected: " + JoinList(already_selected) +
                           ", callback, host window 0)");
  sdk_->SelectPrivilegedContant(
      already_selected,
      [this](kvapi::KVKSelectPrivilegedContactResp& resp) {
        outcomes_[StepId::kPrivileged].codes.push_back(resp.error_code);
        report_.Code("sdk", "privileged-contacts callback", resp.error_code, resp.error_message);
        // A failed selection records only its code; users and the masked ticket are printed just
        // for code 0.
        if (resp.error_code != 0) return;
        report_.Line("", "   " + std::to_string(resp.selected_user_count) +
                             " users: " + JoinList(resp.open_user_id_list));
        report_.Line("", "   ticket " + Mask(resp.selected_ticket) + ", expires in " +
                             std::to_string(resp.expires_in) + " s");
      },
      0);
  AwaitAndJudge(StepId::kPrivileged, outcome);
}

void Demo::RunDialTicket() {
  report_.Step("SelectUserDialTicket");
  BeforeStep(StepId::kDialTicket);
  kvapi::KVKSelectUserDialTicketReq request;
  // Fixed login user and meeting for the request, echoed in the host's line.
  request.login_open_userid = "ou-alice";
  request.meeting_id = "meeting-42";
  Outcome& outcome = outcomes_[StepId::kDialTicket];
  report_.Line("host", "-> SelectUserDialTicket(login \"" + request.login_open_userid + "\", meeting \"" +
                           request.meeting_id + "\", callback)");
  sdk_->SelectUserDialTicket(request, [this](kvapi::KVKSelectUserDialTicketResp& resp) {
    outcomes_[StepId::kDialTicket].codes.push_back(resp.error_code);
    report_.Code("sdk", "dial-ticket callback", resp.error_code, resp.error_message);
    // As in the other selections, a non-zero code ends the callback once it is recorded and
    // reported.
    if (resp.error_code != 0) return;
    report_.Line("", "   users to dial: " + JoinList(resp.login_open_userid));
    report_.Line("", "   ticket " + Mask(resp.selected_ticket) + ", expires in " + std::to_string(resp.expires_in) +
                         " s");
  });
  AwaitAndJudge(StepId::kDialTicket, outcome);
}

}  // namespace host_demo
