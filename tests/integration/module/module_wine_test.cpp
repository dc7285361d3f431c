// kelvo_sdk.dll as the host's loader sees it, under Wine: the export table,
// the factories and COM entry points reached by name, a refused load when an
// import is missing, and unloading and loading again in one process.

#include <windows.h>

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kvlink/kvlink_control.h"
#include "messenger_sim/auth_service.h"
#include "messenger_sim/copydata.h"
#include "messenger_sim/simulator.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"
#include "support/module_loading_win.h"

namespace {

constexpr wchar_t kLibrary[] = L"kelvo_sdk.dll";

// Uses __cxa_demangle, which allocates with malloc, hence std::free as the deleter. When
// demangling fails, for example for a plain C name such as DllCanUnloadNow, status is non-zero and
// the raw name is returned unchanged.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                               std::free);
  return status == 0 && plain ? std::string(plain.get()) : std::string(name);
}

// Reads the export directory of a loaded module, names demangled.
std::vector<std::string> ExportedNames(HMODULE module, std::string* dll_name) {
  // The module handle is the image base, and every RVA below is added to it. The walk goes from
  // the DOS header's e_lfanew to the NT headers, then to the export data directory, then to the
  // export directory itself, whose Name is the DLL's own name.
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const auto& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* directory = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  *dll_name = reinterpret_cast<const char*>(base + directory->Name);
  const auto* names = reinterpret_cast<const DWORD*>(base + directory->AddressOfNames);
  std::vector<std::string> result;
  // AddressOfNames holds NumberOfNames RVAs of name strings, so only exports that have a name are
  // listed here.
  for (DWORD i = 0; i < directory->NumberOfNames; ++i) {
    result.push_back(Demangle(reinterpret_cast<const char*>(base + names[i])));
  }
  return result;
}

using module_loading::LoadedLibrary;

TEST(DllExports, TheExportTableListsEveryEntryOfTheBoundary) {
  LoadedLibrary library(kLibrary);
  ASSERT_NE(library.module, nullptr);
  std::string dll_name;
  const auto names = ExportedNames(library.module, &dll_name);
  EXPECT_EQ(dll_name, "kelvo_sdk.dll");

  // The C++ entries stop at "std::" or "std::function<", so an entry such as
  // "KVClinetWrapper::SetSessionKey(std::" matches however the demangler spells the
  // standard-library parameter types.
  std::vector<std::string> expected = {
      "GetKelvoSdkInstance()", "GetKVLinkSdkInstance()", "GetClientWrapperInstance()",
      "DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer", "DllUnregisterServer",
      "KVClinetWrapper::AddObserver(KVClinetWrapperEvent*)",
      "KVClinetWrapper::RemoveObserver(KVClinetWrapperEvent*)",
      "KVClinetWrapper::Init(kvapi::Config const&)",
      "KVClinetWrapper::SelectContact(kvapi::Config const&, std::function<",
      "KVClinetWrapper::SetSessionKey(std::",
      "KVClinetWrapper::SharedInstance()",
      "KVClinetWrapper::KVKSelectPrivilegedContact(kvapi::KVKSelectPrivilegedContactReq const&, std::function<",
      "KVClinetWrapper::KVKSelectUserDialTicketReq(kvapi::KVKSelectUserDialTicketReq const&, std::function<",
      "KVClinetWrapper::FetchSession(std::",
      "KVClinetWrapper::OnSessionKeyDidUpdate()",
      "KVClinetWrapper::OnKelvoLaunch()",
      "KVClinetWrapper::SendHttpRequest(kvapi::HttpRequest const&, std::function<",
  };
  // For each of the four classes, the default constructor, copy constructor, destructor, copy
  // assignment and vtable must also be exported, since a host class deriving from one calls these
  // from its own implicit members.
  for (const char* cls : {"KelvoSdk", "KVLinkSdk", "KVClinetWrapperEvent", "KVClinetWrapper"}) {
    const std::string c(cls);
    expected.push_back(c + "::" + c + "()");
    expected.push_back(c + "::" + c + "(" + c + " const&)");
    expected.push_back(c + "::~" + c + "()");
    expected.push_back(c + "::operator=(" + c + " const&)");
    expected.push_back("vtable for " + c);
  }
  // SCOPED_TRACE tags each failure with the entry being sought, so a missing export is reported by
  // name rather than as a bare false.
  for (const auto& want : expected) {
    SCOPED_TRACE(want);
    bool found = false;
    for (const auto& name : names) {
      // Plain C names must match whole; C++ names by their demangled start.
      if (name == want || (want.find('(') != std::string::npos || want.rfind("vtable", 0) == 0)
                              ? name.rfind(want, 0) == 0
                              : false) {
        found = true;
        break;
      }
    }
    EXPECT_TRUE(found) << "missing export";
  }
}

// Resetting and counting before the load lets the test attribute exactly four new link
// subscriptions to the link factory reached through this loaded copy.
TEST(DllExports, FactoriesReachedByNameHandOutOneInstanceEach) {
  host_control::Reset();
  const auto subscriptions_before = host_control::LinkSubscriptions().size();
  {
    LoadedLibrary library(kLibrary);
    ASSERT_NE(library.module, nullptr);
    using RawFactory = void* (*)();
    using SharedFactory = std::shared_ptr<void> (*)();
    // The factories are looked up by their mangled names, as a host's import table refers to them.
    // The return types are widened to void* and shared_ptr<void> because only identity is
    // compared.
    auto bridge = library.Get<RawFactory>("_Z19GetKelvoSdkInstancev");
    auto link = library.Get<RawFactory>("_Z20GetKVLinkSdkInstancev");
    auto wrapper = library.Get<SharedFactory>("_Z24GetClientWrapperInstancev");
    auto shared = library.Get<SharedFactory>("_ZN15KVClinetWrapper14SharedInstanceEv");
    ASSERT_TRUE(bridge && link && wrapper && shared);

    EXPECT_NE(bridge(), nullptr);
    EXPECT_EQ(bridge(), bridge());
    EXPECT_NE(link(), nullptr);
    EXPECT_EQ(link(), link());
    EXPECT_EQ(host_control::LinkSubscriptions().size(), subscriptions_before + 4);
    {
      auto first = wrapper();
      auto second = shared();
      ASSERT_NE(first, nullptr);
      EXPECT_EQ(first.get(), second.get());
    }
  }
  // Once the scope has ended, the library must no longer be mapped in the process.
  EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
}

TEST(DllExports, ComEntryPointsByTheirPlainNames) {
  LoadedLibrary library(kLibrary);
  ASSERT_NE(library.module, nullptr);
  using Simple = HRESULT(STDAPICALLTYPE*)();
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
  auto can_unload = library.Get<Simple>("DllCanUnloadNow");
  auto get_class_object = library.Get<GetClassObject>("DllGetClassObject");
  auto register_server = library.Get<Simple>("DllRegisterServer");
  auto unregister_server = library.Get<Simple>("DllUnregisterServer");
  ASSERT_TRUE(can_unload && get_class_object && register_server && unregister_server);

  // This is the same arbitrary, unregistered class the frame test uses, so there is no class
  // object to serve.
  const GUID some_class = {0x12345678, 0x9abc, 0xdef0, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(can_unload(), S_OK);
  // The raw HRESULTs are compared as unsigned numbers. They are the values of E_POINTER and
  // CLASS_E_CLASSNOTAVAILABLE, the two results that ServesNoClassObject expects by name.
  EXPECT_EQ(static_cast<unsigned long>(get_class_object(some_class, IID_IUnknown, nullptr)), 0x80004003ul);
  // Pointing the out-parameter at itself makes it non-null, so the check after the call proves it
  // was cleared.
  void* object = &object;
  EXPECT_EQ(static_cast<unsigned long>(get_class_object(some_class, IID_IUnknown, &object)), 0x80040111ul);
  EXPECT_EQ(object, nullptr);

  // A known locale is set first so that the check after each register call has a fixed value to
  // compare against.
  SetThreadLocale(0x0409);
  EXPECT_EQ(register_server(), S_OK);
  EXPECT_EQ(GetThreadLocale(), 0x0409u);
  EXPECT_EQ(unregister_server(), S_OK);
  EXPECT_EQ(GetThreadLocale(), 0x0409u);
}

// Runs the probe in a folder of its own beside kelvo_sdk.dll and its imports
// (all, or all but one); its exit code.
DWORD LoadInIsolation(const std::wstring& folder_name, const std::wstring& left_out) {
  // The list names every file the isolated folder holds, including the probe itself, so the loader
  // resolves kelvo_sdk.dll's imports only from that folder. left_out names the one file to omit,
  // or is empty to keep all of them. The result is the probe's exit code: 0 for loaded, 3 for
  // refused.
  return module_loading::RunProbeInIsolation(
      folder_name,
      {L"kelvo_sdk.dll", L"quorvin_base.dll", L"quorvin_framework.dll", L"Common.dll", L"KVLink.dll",
       L"libstdc++-6.dll", L"libgcc_s_dw2-1.dll", L"libwinpthread-1.dll", L"module_load_probe.exe"},
      left_out, L"module_load_probe.exe");
}

// Each case uses a folder name of its own so the sets don't mix. The first case must give 0 for
// the others to mean anything, and leaving out KVLink.dll or Common.dll must make the whole load
// fail with 3.
TEST(DllLoading, LoadIsRefusedWhenAnImportIsMissing) {
  EXPECT_EQ(LoadInIsolation(L"load_with_all_imports", L""), 0u) << "the isolated set-up itself works";
  EXPECT_EQ(LoadInIsolation(L"load_without_kvlink", L"KVLink.dll"), 3u);
  EXPECT_EQ(LoadInIsolation(L"load_without_timer_service", L"Common.dll"), 3u);
}

// The host component that links kelvo_sdk through its import library.
class Plugin {
 public:
  // Loading the plugin brings kelvo_sdk.dll in through the plugin's import table. Each Get yields
  // a function pointer, or nullptr when the name is not found.
  Plugin() : library_(L"module_host_plugin.dll") {
    start = library_.Get<const char* (*)(const char*, const char*)>("PluginStartSession");
    set_key = library_.Get<void (*)(const char*)>("PluginSetSessionKey");
    select = library_.Get<int (*)()>("PluginSelectContacts");
    prepare = library_.Get<int (*)()>("PluginPrepareSession");
    use_link = library_.Get<void (*)()>("PluginUseLinkSdk");
    release = library_.Get<void (*)()>("PluginRelease");
  }
  bool loaded() const { return library_.module && start && set_key && select && prepare && use_link && release; }

  // Handshake with the in-process messenger, then one contact selection.
  int RunSelection() {
    // An empty key code means the handshake produced nothing, and -100 is returned, a value select
    // never gives, since it returns -1, -2 or a count. Otherwise the key that AuthService derives
    // from the code is set, and the result is the number of contacts the messenger selected.
    const std::string code = start("app-module", "ou-alice");
    if (code.empty()) return -100;
    set_key(messenger_sim::AuthService::SessionKeyFor(code).c_str());
    return select();
  }

  // The pointers start as nullptr, so loaded() is true only if all six lookups succeeded.
  const char* (*start)(const char*, const char*) = nullptr;
  void (*set_key)(const char*) = nullptr;
  int (*select)() = nullptr;
  int (*prepare)() = nullptr;
  void (*use_link)() = nullptr;
  void (*release)() = nullptr;

 private:
  // The plugin's lifetime, and with it that of kelvo_sdk.dll, is tied to this member.
  LoadedLibrary library_;
};

class DllUnloading : public ::testing::Test {
 protected:
  // Resetting every control module makes the counts and recorded calls start from zero in each
  // test, and the simulator must be up before the library sends it anything.
  void SetUp() override {
    host_control::Reset();
    nrtimer_control::Reset();
    kvlink_standin::Reset();
    ASSERT_TRUE(simulator_.Start());
  }

  // This finds the message-only window of the channel's class, which must exist while the library
  // is loaded and be gone after it is unloaded.
  static HWND ChannelWindow() {
    return FindWindowExW(HWND_MESSAGE, nullptr, L"Norvane.Kelvo.IPC-APP", nullptr);
  }

  messenger_sim::Simulator simulator_;
};

TEST_F(DllUnloading, UnloadWithdrawsEverythingAndALaterLoadWorks) {
  HWND old_window = nullptr;
  {
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    // A result of 3 is the number of contacts the simulator selected.
    EXPECT_EQ(plugin.RunSelection(), 3);
    old_window = ChannelWindow();
    ASSERT_NE(old_window, nullptr);

    // The bridge subscribes to the view model and, with a user but no key,
    // asks the host for one and starts its session timer.
    EXPECT_EQ(plugin.prepare(), 630004);
    base::variant::Variant user(static_cast<base::variant::VariantType>(7));
    user["kelvo_open_userid"] = base::variant::Variant(std::string("ou-alice"));
    // The post returns 1 while the bridge is subscribed. The same kind of post after unloading
    // returns 0.
    EXPECT_EQ(host_control::PostViewModelNotify(560401, &user), 1);
    EXPECT_EQ(plugin.prepare(), -1);
    EXPECT_EQ(nrtimer_control::PendingCount(), 1u);

    plugin.use_link();
    EXPECT_EQ(host_control::LinkSubscriptions().size(), 4u);
    // The plugin drops its observer and shared_ptr before the Plugin destructor unloads it, as a
    // host must do.
    plugin.release();
  }
  ASSERT_EQ(GetModuleHandleW(kLibrary), nullptr) << "the library must really be unloaded";

  // After unloading, no view-model ids have subscribers, a late post reaches no one, no timer is
  // pending, and the four link subscriptions are gone through one UnsubscribeAll call. All of this
  // happens without any call to the link SDK.
  for (int id = 560400; id <= 560403; ++id) EXPECT_EQ(host_control::ViewModelSubscriberCount(id), 0);
  base::variant::Variant app(static_cast<base::variant::VariantType>(7));
  app["kelvo_appid"] = base::variant::Variant(std::string("late"));
  EXPECT_EQ(host_control::PostViewModelNotify(560400, &app), 0);
  EXPECT_EQ(nrtimer_control::PendingCount(), 0u);
  EXPECT_TRUE(host_control::LinkSubscriptions().empty());
  EXPECT_EQ(host_control::UnsubscribeAllCalls().size(), 1u);
  EXPECT_TRUE(kvlink_standin::Calls().empty()) << "unloading never calls the link SDK";

  // The old channel window has been destroyed, so a stray reply sent to its handle is not
  // delivered and SendCopyData returns 0.
  EXPECT_FALSE(IsWindow(old_window));
  EXPECT_EQ(ChannelWindow(), nullptr);
  const std::string stray = R"({"respid":1,"command":"SELECT_CONTACTS","content":""})";
  EXPECT_EQ(messenger_sim::SendCopyData(old_window, simulator_.ipc_window(), stray), 0);

  {
    // A second load in the same process must get a new channel that hears the messenger's answers,
    // giving the same 3.
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    EXPECT_EQ(plugin.RunSelection(), 3) << "a reloaded library must hear its answers again";
    plugin.release();
  }
  EXPECT_EQ(GetModuleHandleW(kLibrary), nullptr);
}

// The link face is never requested here, so there are no link subscriptions, and unloading makes
// no UnsubscribeAll call.
TEST_F(DllUnloading, WithoutTheLinkFaceTheLinkChannelSeesNothing) {
  {
    Plugin plugin;
    ASSERT_TRUE(plugin.loaded());
    EXPECT_EQ(plugin.RunSelection(), 3);
    plugin.release();
  }
  ASSERT_EQ(GetModuleHandleW(kLibrary), nullptr);
  EXPECT_TRUE(host_control::UnsubscribeAllCalls().empty());
  EXPECT_TRUE(host_control::LinkSubscriptions().empty());
}

}  // namespace
