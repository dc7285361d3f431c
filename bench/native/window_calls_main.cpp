// kelvo_window_calls: how many window-system calls each operation of a host
// costs, counted by the in-process window system (the same code runs under
// Wine, where each of these calls is a round trip to the window server; the
// Wine benchmark prints what one call costs there). One JSON object on
// stdout: per operation, the count of each function the library's process
// called, and their total.

#include <win32_standin/control.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../common/typical_message.h"
#include "kelvo_sdk/channel/client_ipc.h"
#include "kelvo_sdk/client/request_content.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "messenger_sim/simulator.h"

namespace kelvo_bench {
namespace {

struct Operation {
  std::string name;
  win32_standin::CallCounts counts;
  bool answered = false;
};

// The calls the library's process makes during `body`; `body` says whether
// the operation ended as it should.
Operation Count(const std::string& name, const std::function<bool()>& body) {
  win32_standin::ResetWindowCallCounts();
  Operation operation{name, {}, false};
  operation.answered = body();
  operation.counts = win32_standin::WindowCallCounts(win32_standin::kDefaultProcessId);
  return operation;
}

void Print(const std::vector<Operation>& operations) {
  std::printf("{\"operations\":[");
  for (std::size_t i = 0; i < operations.size(); ++i) {
    const Operation& op = operations[i];
    std::uint64_t total = 0;
    std::printf("%s{\"name\":\"%s\",\"answered\":%s,\"calls\":{", i == 0 ? "" : ",", op.name.c_str(),
                op.answered ? "true" : "false");
    bool first = true;
    for (const auto& entry : op.counts) {
      std::printf("%s\"%s\":%llu", first ? "" : ",", entry.first.c_str(),
                  static_cast<unsigned long long>(entry.second));
      total += entry.second;
      first = false;
    }
    std::printf("},\"total\":%llu}", static_cast<unsigned long long>(total));
  }
  std::printf("]}\n");
}

int Run() {
  messenger_sim::Simulator simulator;
  simulator.TrustSessionKey(kSessionKey);
  if (!simulator.Start()) return 1;

  auto wrapper = std::make_shared<KVClinetWrapper>();
  wrapper->SetSessionKey(kSessionKey);
  auto select = [&wrapper] {
    bool answered = false;
    wrapper->KVKSelectPrivilegedContact(TypicalRequest(), [&answered](kvapi::KVKSelectPrivilegedContactResp& resp) {
      answered = resp.error_code == 0;
    });
    return answered;
  };
  auto channel = std::make_shared<kvapi::ClientIpc>();
  channel->SetAppId(kAppId);
  channel->SetSessionKey(kSessionKey);
  const std::string content =
      kvapi::BuildSelectPrivilegedContactContent(TypicalConfig(), TypicalRequest(), kRequestTime);
  auto request = [&channel, &content] {
    bool answered = false;
    channel->Request(kCommand, content, [&answered](kvapi::Status status, const std::string&) {
      answered = status.error_code == 0;
    });
    return answered;
  };

  std::vector<Operation> operations;
  operations.push_back(Count("facade_select/first", select));
  operations.push_back(Count("facade_select/steady", select));
  operations.push_back(Count("request/first", request));
  operations.push_back(Count("request/steady", request));
  simulator.Stop();
  simulator.Start();
  operations.push_back(Count("facade_select/after_messenger_restart", select));
  operations.push_back(Count("facade_select/steady_again", select));
  Print(operations);
  simulator.Stop();
  return 0;
}

}  // namespace
}  // namespace kelvo_bench

int main() { return kelvo_bench::Run(); }
