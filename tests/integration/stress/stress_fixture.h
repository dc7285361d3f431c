#pragma once

// A client with its session key set, talking to a HoldingPeer in this
// process, and a ledger of what each callback received.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/client/client.h"
#include "kelvo_sdk/client/client_impl.h"
#include "kelvo_sdk/channel/commands.h"
#include "messenger_sim/messenger_runner.h"
#include "messenger_sim/pump.h"
#include "messenger_sim/window_system.h"
#include "support/fakes.h"
#include "support/holding_peer.h"
#include "support/memory_probe.h"

namespace reliability {

using messenger_sim::PumpPending;
using messenger_sim::ResetWindowSystem;

inline const std::string kSessionKey = "stress-session-key-0123456789abc";

// How many requests the big test makes: KELVO_STRESS_REQUESTS, else 100,000
// in an optimised native build, 20,000 under Wine (where each request costs
// several server round trips) and 10,000 in an unoptimised or sanitised
// build, so that the test stays within seconds everywhere.
inline std::size_t StressRequestCount() {
  if (const char* text = std::getenv("KELVO_STRESS_REQUESTS")) {
    const long long value = std::atoll(text);
    if (value > 0) return static_cast<std::size_t>(value);
  }
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__)
  return 10000;
#elif defined(_WIN32)
  return 20000;
#else
  return 100000;
#endif
}

enum class Op { kContacts, kPrivileged, kDialTicket };

struct Tally {
  std::size_t called = 0;   // callbacks that ran at least once
  std::size_t lost = 0;     // requests answered whose callback never ran
  std::size_t doubled = 0;  // callbacks that ran more than once
  std::size_t wrong = 0;    // callbacks that got another request's answer or the wrong status
};

class StressTest : public ::testing::Test {
 protected:
  struct Entry {
    int calls = 0;
    int wrong = 0;
    std::int64_t id = 0;  // of the request sent when the operation was issued
    AnswerKind expected = AnswerKind::kNormal;
  };

  void SetUp() override {
    ResetWindowSystem();
    ASSERT_TRUE(peer_.Start());
    client_ = std::make_shared<kvapi::Client>(&delegate_);
    client_->SetSessionKey(kSessionKey);
  }

  void TearDown() override {
    client_.reset();
    peer_.Stop();
    ResetWindowSystem();
  }

  std::size_t Pending() const { return client_ ? client_->impl->GetIpc()->PendingCount() : 0; }

  // Issues one operation whose callback records into a new ledger entry.
  void Issue(Op op) {
    const std::size_t index = ledger_.size();
    ledger_.emplace_back();
    const std::size_t before = peer_.held().size();
    auto token = token_;
    switch (op) {
      case Op::kContacts:
        client_->SelectContact(kvapi::Config(), [this, index, token](kvapi::Status status,
                                                                    const std::vector<kvapi::ContactNode>& contacts) {
          const bool own = contacts.size() == 1 && IsOwnTag(index, contacts[0].id);
          Record(index, status.error_code, status.error_message, own, contacts.empty());
        });
        break;
      case Op::kPrivileged:
        client_->KVKSelectPrivilegedContact(kvapi::KVKSelectPrivilegedContactReq(),
                                            [this, index, token](kvapi::KVKSelectPrivilegedContactResp& resp) {
                                              const bool own = IsOwnTag(index, resp.selected_ticket) &&
                                                               resp.open_user_id_list.size() == 1;
                                              Record(index, resp.error_code, resp.error_message, own,
                                                     resp.open_user_id_list.empty() && resp.selected_ticket.empty());
                                            });
        break;
      case Op::kDialTicket:
        client_->KVKSelectUserDialTicketReq(kvapi::KVKSelectUserDialTicketReq(),
                                            [this, index, token](kvapi::KVKSelectUserDialTicketResp& resp) {
                                              const bool own = IsOwnTag(index, resp.selected_ticket) &&
                                                               resp.login_open_userid.size() == 1;
                                              Record(index, resp.error_code, resp.error_message, own,
                                                     resp.login_open_userid.empty() && resp.selected_ticket.empty());
                                            });
        break;
    }
    if (peer_.held().size() > before) ledger_[index].id = peer_.held().back().id;
  }

  Tally Count() const {
    Tally tally;
    for (const auto& entry : ledger_) {
      if (entry.calls > 0) ++tally.called;
      if (entry.calls > 1) ++tally.doubled;
      if (entry.wrong > 0) ++tally.wrong;
    }
    tally.lost = ledger_.size() - tally.called;
    return tally;
  }

  HoldingPeer peer_{kSessionKey};
  kvapi_test::RecordingDelegate delegate_;
  std::shared_ptr<kvapi::Client> client_;
  std::vector<Entry> ledger_;
  // Held by every callback: its use count shows whether dropped callbacks were freed.
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  // Runs after a callback recorded itself.
  std::function<void(std::size_t index)> on_called_;

 private:
  // An operation run again after an announcement has no id of its own in
  // the ledger; any request's tag is its own then.
  bool IsOwnTag(std::size_t index, const std::string& tag) const {
    const Entry& entry = ledger_[index];
    if (entry.id == 0) return tag.size() > 1 && tag[0] == 'r';
    return tag == HoldingPeer::TagFor(entry.id);
  }

  void Record(std::size_t index, std::int64_t code, const std::string& message, bool own, bool empty) {
    Entry& entry = ledger_[index];
    ++entry.calls;
    bool right = false;
    switch (entry.expected) {
      case AnswerKind::kNormal:
        right = code == 0 && own;
        break;
      case AnswerKind::kEnvelopeError:
        right = code == HoldingPeer::kEnvelopeErrorCode && message == "busy" && empty;
        break;
      case AnswerKind::kUndecryptable:
        right = code == kvapi::kStatusBadContent && empty;
        break;
    }
    if (!right) ++entry.wrong;
    if (on_called_) on_called_(index);
  }
};

}  // namespace reliability
