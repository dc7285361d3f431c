#pragma once

// Identifiers of the host objects and messages the host bridge uses.

namespace kelvo {
namespace host_ids {

constexpr int kViewModel = 99;

// View-model notifications in.
constexpr int kAppIdNotify = 560400;
constexpr int kUserNotify = 560401;
constexpr int kSignatureNotify = 560402;
constexpr int kSessionKeyNotify = 560403;

// Requests to the host (framework::ViewModel::Handle codes).
constexpr int kAuthCodeRequest = 1;
constexpr int kSessionKeyRequest = 2;

// Session callback codes produced here.
constexpr int kSessionOk = 0;
constexpr int kSessionTimeout = 4;
constexpr int kSessionLaunched = 48004;
constexpr int kSessionNoOpenUserId = 630004;

// The session timer.
constexpr unsigned int kSessionTimerId = 1;
constexpr unsigned int kSessionTimeoutMs = 3000;

}  // namespace host_ids
}  // namespace kelvo
