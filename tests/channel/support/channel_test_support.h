#pragma once

// Shared by the channel tests: a clean window system per test, a bounded
// message pump that is the same on every platform, and the few things only
// the in-process window system can do.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "kelvo_sdk/kvapi/types.h"
#include "messenger_sim/simulator.h"

namespace channel_test {

// The stand-in's windows, schemes and failure switches back to nothing
// (the channel's class stays registered, as it would in a real process).
// Nothing on Windows.
void ResetWindowSystem();

// Dispatches the thread's messages until done() holds or `limit` passes.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
// Dispatches what is queued now.
void PumpPending();

// A top-level window owned by a process other than the messenger's, or null
// where this process cannot have one (Windows: use a second process).
HWND CreateForeignWindow();
// A top-level window of a process that has the id `process_id` (a process
// that got the id of one that ended), or null where this cannot be arranged.
HWND CreateWindowOfProcess(DWORD process_id);
// Makes CreateWindowExW fail; false where that cannot be arranged.
bool SetFailCreateWindow(bool fail);
// Makes RegisterClassExW fail; false where that cannot be arranged.
bool SetFailRegisterClass(bool fail);

// Content encrypted the way the messenger does it.
std::string Encrypt(const std::string& key, const std::string& plaintext);

// "reqid" of the simulator's last received envelope (0 when none).
std::int64_t LastRequestId(const messenger_sim::Simulator& simulator);
// Number of envelopes the simulator received.
std::size_t ReceivedCount(const messenger_sim::Simulator& simulator);

// Sends raw bytes as WM_COPYDATA to `target` with `sender` as wParam;
// a null `bytes` pointer sends lpData null.
LRESULT SendCopyData(HWND target, HWND sender, const char* bytes, DWORD size, ULONG_PTR tag = 0);

// One answer envelope.
std::string AnswerEnvelope(std::int64_t respid, const std::string& command, const std::string& content,
                           std::int64_t error_code = 0, const std::string& error_message = std::string());

// Counts the launches the channel reports to the client's owner.
struct LaunchDelegate : kvapi::ClientDelegate {
  void SendHttpRequest(const kvapi::HttpRequest&,
                       const std::function<void(const kvapi::HttpResponse&)>&) override {}
  void FetchSession(const std::string&, const kvapi::Status&,
                    const std::function<bool(const std::string&)>&) override {}
  void OnSessionKeyDidUpdate() override {}
  void OnKelvoLaunch() override { ++launches; }
  int launches = 0;
};

// What a callback saw.
struct Reply {
  int calls = 0;
  kvapi::Status status;
  std::string content;
};

}  // namespace channel_test
