// A host translation unit that reaches every face of the public headers
// once, as an MSVC-built host does. It is compiled, never run: the export
// table test reads its undefined symbols as the names a host imports.

#include <objbase.h>
#include <olectl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kelvo_sdk/kelvo_sdk.h"
#include "kelvo_sdk/kv_client_wrapper.h"
#include "kelvo_sdk/kvlink_sdk.h"

// The standard types crossing the boundary have the MSVC STL's x86 release
// layouts, which a Visual C++ host shares.
static_assert(sizeof(std::string) == 24, "std::string");
static_assert(sizeof(std::function<void()>) == 40, "std::function");
static_assert(sizeof(std::shared_ptr<KVClinetWrapper>) == 8, "std::shared_ptr");
static_assert(sizeof(std::vector<kvapi::ContactNode>) == 12, "std::vector");

namespace {

// Hosts implement the interfaces; the implicit special members of each
// derived class call the exported ones of its base.
struct HostSdk : KelvoSdk {
  void PrepareSession(std::unique_ptr<SessionCallback>) override {}
  void SelectContact(const std::function<void(kvapi::Status, const std::vector<kvapi::ContactNode>&)>&) override {}
  void SelectPrivilegedContant(const std::vector<std::string>&,
                               const std::function<void(kvapi::KVKSelectPrivilegedContactResp&)>&,
                               std::int64_t) override {}
  void CreateChatWithMsg(std::intptr_t, std::intptr_t) override {}
  void OpenExistedChatWithMsg(std::intptr_t, std::intptr_t) override {}
  void SetSessionKey(const std::string&) override {}
  void SelectUserDialTicket(const kvapi::KVKSelectUserDialTicketReq&,
                            const std::function<void(kvapi::KVKSelectUserDialTicketResp&)>&) override {}
};

struct HostLink : KVLinkSdk {
  void InitSDK(const char*, const char*, const char*, float) override {}
  int UnInitSDK() override { return 0; }
  void GetWindow(KVLinkRequestValue, KVLinkRequestValue, KVLinkRequestValue, KVLinkRequestValue,
                 GetWindowCallback*) override {}
  void GetDocCode(KVLinkRequestValue, KVLinkRequestValue, KVLinkRequestValue, GetDocCodeCallback*) override {}
  void GetUserInfoViews(KVLinkRequestValue, std::uint64_t, int, KVLinkRequestValue, KVLinkRequestValue,
                        UserInfoViewsCallback*) override {}
};

struct HostObserver : KVClinetWrapperEvent {
  void FetchSession(const std::string&, const kvapi::Status&, const std::function<bool(const std::string&)>&) override {}
  void OnKelvoLaunch() override {}
};

// Overrides nothing: its vftable holds the wrapper's own (private) virtual
// functions, so the host references them by name.
struct HostWrapper : KVClinetWrapper {};

template <typename T>
void CopyAndAssign() {
  T first;
  T second(first);
  second = first;
}

}  // namespace

void UseEveryFace() {
  CopyAndAssign<HostSdk>();
  CopyAndAssign<HostLink>();
  CopyAndAssign<HostObserver>();
  CopyAndAssign<HostWrapper>();

  KelvoSdk* sdk = GetKelvoSdkInstance();
  sdk->SetSessionKey("key");
  KVLinkSdk* link = GetKVLinkSdkInstance();
  link->UnInitSDK();

  std::shared_ptr<KVClinetWrapper> wrapper = GetClientWrapperInstance();
  wrapper = KVClinetWrapper::SharedInstance();
  HostObserver observer;
  wrapper->AddObserver(&observer);
  kvapi::Config config;
  wrapper->Init(config);
  wrapper->SetSessionKey("key");
  wrapper->SelectContact(config, [](kvapi::Status, const std::vector<kvapi::ContactNode>&) {});
  wrapper->KVKSelectPrivilegedContact(kvapi::KVKSelectPrivilegedContactReq(),
                                      [](kvapi::KVKSelectPrivilegedContactResp&) {});
  wrapper->KVKSelectUserDialTicketReq(kvapi::KVKSelectUserDialTicketReq(),
                                      [](kvapi::KVKSelectUserDialTicketResp&) {});
  wrapper->RemoveObserver(&observer);

  // The in-process server's entry points, as COM itself calls them.
  IUnknown* object = nullptr;
  DllGetClassObject(IID_IUnknown, IID_IUnknown, reinterpret_cast<void**>(&object));
  DllCanUnloadNow();
  DllRegisterServer();
  DllUnregisterServer();
}
