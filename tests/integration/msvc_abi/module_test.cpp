// kelvo_sdk.dll of the MSVC ABI as the loader sees it: the COM entry points
// by their plain names, a load refused when an import is missing, and the
// library unloaded and loaded again in one process through a host component
// built against its import library (module_host_plugin.dll, this toolchain).

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "kvlink/kvlink_control.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/simulator.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"
#include "support/module_loading_win.h"

namespace {

constexpr wchar_t kLibrary[] = L"kelvo_sdk.dll";

using module_loading::LoadedLibrary;

TEST(MsvcModule, ComEntryPointsByTheirPlainNames) {
  LoadedLibrary library(kLibrary);
  ASSERT_NE(library.module, nullptr);
  using Simple = HRESULT(STDAPICALLTYPE*)();
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
  auto can_unload = library.Get<Simple>("DllCanUnloadNow");
  auto get_class_object = library.Get<GetClassObject>("DllGetClassObject");
  auto register_server = library.Get<Simple>("DllRegisterServer");
  ASSERT_TRUE(can_unload && get_class_object && register_server);
  EXPECT_EQ(can_unload(), S_OK);
  const GUID some_class = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
  void* object = &object;
  EXPECT_EQ(static_cast<unsigned long>(get_class_object(some_class, IID_IUnknown, &object)), 0x80040111ul);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(register_server(), S_OK);
}

// Runs the probe in a folder of its own beside kelvo_sdk.dll and its imports
// but `left_out` (0: loaded, 3: refused). The C++ runtime DLLs are Wine's.
DWORD LoadInIsolation(const std::wstring& folder_name, const std::wstring& left_out) {
  return module_loading::RunProbeInIsolation(
      folder_name,
      {L"kelvo_sdk.dll", L"quorvin_base.dll", L"quorvin_framework.dll", L"Common.dll", L"KVLink.dll",
       L"module_load_probe.exe"},
      left_out, L"module_load_probe.exe");
}

TEST(MsvcModule, LoadIsRefusedWhenAnImportIsMissing) {
  struct Case {
    const wchar_t* folder;
    const wchar_t* left_out;
    DWORD exit_code;
    const char* why;
  };
  const Case kCases[] = {
      {L"msvc_load_all", L"", 0, "the isolated set-up itself loads"},
      {L"msvc_load_no_kvlink", L"KVLink.dll", 3, "the link SDK is a load-time import"},
      {L"msvc_load_no_timer", L"Common.dll", 3, "so is the timer service"},
      {L"msvc_load_no_framework", L"quorvin_framework.dll", 3, "and the host framework"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(LoadInIsolation(c.folder, c.left_out), c.exit_code);
  }
}

// The host component that links kelvo_sdk through its import library.
class Plugin {
 public:
  Plugin() : library_(L"module_host_plugin.dll") {
    start_ = library_.Get<const char* (*)(const char*, const char*)>("PluginStartSession");
    set_key_ = library_.Get<void (*)(const char*)>("PluginSetSessionKey");
    select_ = library_.Get<int (*)()>("PluginSelectContacts");
    use_link_ = library_.Get<void (*)()>("PluginUseLinkSdk");
    release_ = library_.Get<void (*)()>("PluginRelease");
  }
  bool loaded() const { return library_.module && start_ && set_key_ && select_ && use_link_ && release_; }

  // Handshake with the in-process messenger, then one contact selection:
  // the number of contacts chosen.
  int RunSelection() {
    const std::string code = start_("app-module", "ou-alice");
    if (code.empty()) return -100;
    set_key_(messenger_sim::AuthService::SessionKeyFor(code).c_str());
    return select_();
  }
  void UseLink() { use_link_(); }
  void Release() { release_(); }

 private:
  LoadedLibrary library_;
  const char* (*start_)(const char*, const char*) = nullptr;
  void (*set_key_)(const char*) = nullptr;
  int (*select_)() = nullptr;
  void (*use_link_)() = nullptr;
  void (*release_)() = nullptr;
};

TEST(MsvcModule, UnloadsAndLoadsAgain) {
  host_control::Reset();
  nrtimer_control::Reset();
  kvlink_standin::Reset();
  messenger_sim::Simulator simulator;
  ASSERT_TRUE(simulator.Start());

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("load " + std::to_string(round));
    {
      Plugin plugin;
      ASSERT_TRUE(plugin.loaded());
      EXPECT_NE(GetModuleHandleW(kLibrary), nullptr);
      EXPECT_EQ(plugin.RunSelection(), 3);
      plugin.UseLink();
      EXPECT_EQ(host_control::LinkSubscriptions().size(), 4u);
      plugin.Release();
    }
    EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr) << "the library must really be unloaded";
    EXPECT_TRUE(host_control::LinkSubscriptions().empty()) << "unloading withdraws the link subscriptions";
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, L"Norvane.Kelvo.IPC-APP", nullptr), nullptr);
  }
  EXPECT_TRUE(kvlink_standin::Calls().empty()) << "loading and unloading never call the link SDK";
}

}  // namespace
