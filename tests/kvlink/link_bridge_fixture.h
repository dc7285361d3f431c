#pragma once

// A fresh bridge per test, wired to the host stand-in's link channel and the
// KVLink stand-in, with the SDK's results routed to it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kvlink/kvlink_sdk_impl.h"
#include "kvlink/kvlink_control.h"
#include "quorvin_standin/host_control.h"

namespace link_bridge_test {

using kvlink_standin::LinkCall;
using kvlink_standin::LinkOp;

class LinkBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_control::Reset();
    host_control::SetLogLevel(6);
    kvlink_standin::Reset();
    bridge_ = std::make_unique<KVLinkSdkImpl>();
    KVLinkSdkImpl::RouteResultsForTesting(bridge_.get());
  }

  void TearDown() override {
    // Present again before the bridge goes, so that it withdraws its subscriptions.
    host_control::SetLinkChannelPresent(true);
    bridge_.reset();
    KVLinkSdkImpl::RouteResultsForTesting(nullptr);
    kvlink_standin::Reset();
    host_control::Reset();
  }

  // The SDK was started once, with empty texts.
  static void ExpectOneInitWithEmptyTexts() {
    const auto inits = CallsOf(LinkOp::kInit);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].first_text, std::wstring());
    EXPECT_EQ(inits[0].log_path, std::wstring());
    EXPECT_EQ(inits[0].third_text, std::wstring());
  }

  static std::vector<LinkCall> CallsOf(LinkOp op) {
    std::vector<LinkCall> found;
    for (const LinkCall& call : kvlink_standin::Calls()) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }

  static std::vector<LinkOp> Ops() {
    std::vector<LinkOp> ops;
    for (const LinkCall& call : kvlink_standin::Calls()) ops.push_back(call.op);
    return ops;
  }

  // "level|function|message" for every captured line, in order.
  static std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (const auto& line : host_control::LogLines()) {
      lines.push_back(std::to_string(line.level) + "|" + line.function + "|" + line.message);
    }
    return lines;
  }

  // "id:data" for every notification, data as its integer or "null".
  static std::vector<std::string> Notifications() {
    std::vector<std::string> out;
    for (const auto& note : host_control::LinkNotifications()) {
      EXPECT_EQ(note.flags, 0);
      out.push_back(std::to_string(note.id) + ":" +
                    (note.has_data ? std::to_string(note.data.AsInt64()) : std::string("null")));
    }
    return out;
  }

  static void PostTicket(const std::string& ticket) {
    base::variant::Variant param(base::variant::VariantType::kMap);
    param["ticket"] = base::variant::Variant(ticket);
    host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkTicketUpdate, &param);
  }

  static void PostStart() { host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkInit, nullptr); }
  static void PostStop() { host_control::PostLinkEvent(KVLinkSdkImpl::kEventSdkStop, nullptr); }

  std::unique_ptr<KVLinkSdkImpl> bridge_;
};

// Records the values a get-window callback received.
struct WindowRecord {
  std::vector<KVLinkWindowValue> windows;
  KVLinkSdk::GetWindowCallback* Callback() {
    return new KVLinkSdk::GetWindowCallback([this](KVLinkWindowValue window) { windows.push_back(window); });
  }
};

// Records what a user-information-view callback received.
struct ViewsResult {
  int code;
  std::string message;
  KVLinkViewValue v3;
  KVLinkViewValue v4;
  bool operator==(const ViewsResult& other) const {
    return code == other.code && message == other.message && v3 == other.v3 && v4 == other.v4;
  }
};

inline std::ostream& operator<<(std::ostream& out, const ViewsResult& result) {
  return out << "(" << result.code << ", \"" << result.message << "\", " << result.v3 << ", " << result.v4 << ")";
}

struct ViewsRecord {
  std::vector<ViewsResult> results;
  KVLinkSdk::UserInfoViewsCallback* Callback() {
    return new KVLinkSdk::UserInfoViewsCallback(
        [this](int code, const char* message, KVLinkViewValue v3, KVLinkViewValue v4) {
          results.push_back({code, message != nullptr ? message : "<null>", v3, v4});
        });
  }
};

// Counts its own destruction: shows whether a dropped callback was freed.
struct DestructionProbe {
  explicit DestructionProbe(int* counter) : counter_(counter) {}
  DestructionProbe(const DestructionProbe&) = delete;
  ~DestructionProbe() { ++*counter_; }
  int* counter_;
};

// Asks for a window and for doc codes with callbacks that hold `probe` and
// set `*called` when run.
inline void RequestWindowAndDocCode(KVLinkSdkImpl& bridge, const std::shared_ptr<DestructionProbe>& probe,
                                    bool* called) {
  bridge.GetWindow(1, 2, 3, 4, new KVLinkSdk::GetWindowCallback([probe, called](KVLinkWindowValue) { *called = true; }));
  bridge.GetDocCode(1, 2, 3, new KVLinkSdk::GetDocCodeCallback(
                                 [probe, called](KVLinkDocCodeValue, KVLinkDocCodeValue, KVLinkDocCodeValue,
                                                 KVLinkDocCodeValue) { *called = true; }));
}

}  // namespace link_bridge_test
