// The link bridge driven by everything that can reach it, in any order: the
// host's link-channel events with arbitrary maps (or no map, or another
// type), the host's calls, and the link SDK's results, delivered late,
// twice, with user data it never gave out, synchronously inside the SDK
// call, or after the bridge is gone. Checked: each host callback runs once
// at most, the SDK code and the ticket never reach the log in the clear,
// and a destroyed bridge frees its callbacks.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kvlink/kvlink_sdk_impl.h"
#include "kelvo_sdk/kvlink/link_channel.h"
#include "kvlink/kvlink_control.h"
#include "quorvin_standin/host_control.h"
#include "support/fuzz_check.h"
#include "support/variant_from_bytes.h"

namespace {

const fuzz::VariantShape kShape{{"sdk_code", "docker_id", "ticket", "code", "message"}, {"sdk_code", "ticket"}};

// One host callback: it must run once at most. The token shows whether the
// bridge still holds it.
struct Once {
  std::shared_ptr<int> calls = std::make_shared<int>(0);
  void Called() const { FUZZ_CHECK(++*calls == 1, "a host callback ran twice"); }
};

float FloatFrom(std::uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

class Run {
 public:
  Run() { Fresh(); }
  ~Run() {
    Bury();
    KVLinkSdkImpl::RouteResultsForTesting(nullptr);
    kvlink_standin::SetCallHook(nullptr);
    // A bridge that died while the channel was away left its subscriptions
    // behind; the host drops them when the module goes (else they pile up
    // from input to input).
    host_control::SetLinkChannelPresent(true);
    if (framework::IChannel* channel = kelvo_link::LinkChannel()) {
      for (std::int64_t owner : dead_owners_) channel->UnsubscribeAll(owner);
    }
  }

  // Destroys the bridge, remembering under which owner it subscribed.
  void Bury() {
    if (!bridge_) return;
    dead_owners_.push_back(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(bridge_.get())));
    bridge_.reset();
  }

  void Fresh() {
    bridge_ = std::make_unique<KVLinkSdkImpl>();
    KVLinkSdkImpl::RouteResultsForTesting(bridge_.get());
  }

  void Step(fuzz::ByteReader& input) {
    const std::uint8_t action = input.Byte();
    switch (action % 20) {
      case 0:
      case 1:
      case 2:
      case 3: {
        // Events 0..3, sometimes without a map.
        const base::variant::Variant data = fuzz::VariantFromBytes(input, kShape);
        host_control::PostLinkEvent(action % 4, input.Byte() % 8 == 0 ? nullptr : &data);
        break;
      }
      case 4: {
        const std::string first = fuzz::CleanString(input, 16);
        const std::string log_path = fuzz::CleanString(input, 16);
        const std::string third = fuzz::CleanString(input, 16);
        bridge_->InitSDK(input.Bool() ? nullptr : first.c_str(), log_path.c_str(), third.c_str(),
                         FloatFrom(input.Uint32()));
        break;
      }
      case 5:
        bridge_->UnInitSDK();
        break;
      case 6: {
        Once once;
        bridge_->GetWindow(input.Uint32(), input.Uint32(), 0, 0,
                           input.Byte() % 8 == 0 ? nullptr
                                                 : new KVLinkSdk::GetWindowCallback([once](KVLinkWindowValue) {
                                                     once.Called();
                                                   }));
        tokens_.push_back(once.calls);
        break;
      }
      case 7: {
        Once once;
        bridge_->GetDocCode(input.Uint32(), 0, 0,
                            new KVLinkSdk::GetDocCodeCallback(
                                [once](KVLinkDocCodeValue, KVLinkDocCodeValue, KVLinkDocCodeValue,
                                       KVLinkDocCodeValue) { once.Called(); }));
        tokens_.push_back(once.calls);
        break;
      }
      case 8: {
        Once once;
        const bool empty_function = input.Byte() % 8 == 0;
        auto* callback = new KVLinkSdk::UserInfoViewsCallback();
        if (!empty_function) {
          *callback = [once](int, const char* message, KVLinkViewValue, KVLinkViewValue) {
            FUZZ_CHECK(message != nullptr, "the host gets a text, never null");
            once.Called();
          };
        }
        bridge_->GetUserInfoViews(input.Uint32(), static_cast<std::uint64_t>(input.Int64()),
                                  static_cast<int>(input.Uint32()), 0, 0, callback);
        tokens_.push_back(once.calls);
        break;
      }
      case 9:
        kvlink_standin::DeliverGlobal(static_cast<int>(input.Uint32() % 3), Text(input));
        break;
      case 10:
        kvlink_standin::DeliverLogin(static_cast<int>(input.Uint32()), Text(input));
        break;
      case 11:
        kvlink_standin::DeliverGetWindow(input.Byte() % 3 == 0 ? 7 : 0, Text(input), input.Uint32());
        break;
      case 12:
        kvlink_standin::DeliverDocCode(input.Uint32(), 1, 2, 3);
        break;
      case 13: {
        const std::size_t count = kvlink_standin::UserInfoViewsRequestCount();
        if (count > 0) kvlink_standin::DeliverUserInfoViews(input.Byte() % count, 0, Text(input), 1, 2);
        break;
      }
      case 14: {
        // User data the bridge never gave out, or gave out to another request.
        const std::size_t count = kvlink_standin::UserInfoViewsRequestCount();
        static int foreign;
        void* user_data = input.Bool() ? static_cast<void*>(&foreign) : nullptr;
        if (count > 0) kvlink_standin::DeliverUserInfoViewsWithUserData(input.Byte() % count, 0, "x", 1, 2, user_data);
        break;
      }
      case 15: {
        // The bridge goes away; results keep coming; a new bridge starts.
        std::vector<std::weak_ptr<int>> held;
        for (const auto& token : tokens_) held.push_back(token);
        Bury();
        kvlink_standin::DeliverGetWindow(0, "", 1);
        kvlink_standin::DeliverDocCode(1, 2, 3, 4);
        const std::size_t count = kvlink_standin::UserInfoViewsRequestCount();
        for (std::size_t i = 0; i < count && i < 4; ++i) kvlink_standin::DeliverUserInfoViews(i, 0, "", 1, 2);
        kvlink_standin::DeliverGlobal(1, "late");
        kvlink_standin::DeliverLogin(0, "late");
        tokens_.clear();
        for (const auto& token : held) FUZZ_CHECK(token.expired(), "a destroyed bridge kept a host callback");
        Fresh();
        break;
      }
      case 16:
        kvlink_standin::SetInitResult(static_cast<int>(input.Byte() % 3));
        kvlink_standin::SetUnInitResult(static_cast<int>(input.Byte() % 3));
        break;
      case 17:
        host_control::SetLogLevel(input.Byte() % 8);
        break;
      case 18: {
        // An SDK that answers inside the call.
        const std::uint8_t mode = input.Byte();
        if (mode % 2 == 0) {
          kvlink_standin::SetCallHook(nullptr);
        } else {
          kvlink_standin::SetCallHook([mode](const kvlink_standin::LinkCall& call) {
            switch (call.op) {
              case kvlink_standin::LinkOp::kGetWindow: kvlink_standin::DeliverGetWindow(0, "", mode); break;
              case kvlink_standin::LinkOp::kGetDocCode: kvlink_standin::DeliverDocCode(mode, 0, 0, 0); break;
              case kvlink_standin::LinkOp::kLogin: kvlink_standin::DeliverLogin(mode % 3, "now"); break;
              case kvlink_standin::LinkOp::kGetUserInfoViews:
                kvlink_standin::DeliverUserInfoViews(kvlink_standin::UserInfoViewsRequestCount() - 1, 0, "", 0, 0);
                break;
              default: break;
            }
          });
        }
        break;
      }
      default:
        host_control::SetLinkChannelPresent(input.Byte() % 4 != 0);
        break;
    }
    // The SDK code and the ticket come only from the events' maps.
    fuzz::CheckLogsHoldNoSecret({});
  }

 private:
  const char* Text(fuzz::ByteReader& input) {
    text_ = fuzz::CleanString(input, 12);
    return input.Byte() % 8 == 0 ? nullptr : text_.c_str();
  }

  std::unique_ptr<KVLinkSdkImpl> bridge_;
  std::vector<std::int64_t> dead_owners_;
  std::vector<std::shared_ptr<int>> tokens_;
  std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host_control::Reset();
  kvlink_standin::Reset();
  host_control::SetLogLevel(6);
  {
    Run run;
    fuzz::ByteReader input(data, size);
    for (int step = 0; step < 64 && !input.empty(); ++step) run.Step(input);
  }
  host_control::Reset();
  return 0;
}
