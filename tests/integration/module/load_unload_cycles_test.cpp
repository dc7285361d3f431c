// kelvo_sdk.dll loaded and unloaded many times in one process, each time
// running a handshake and one selection: every cycle really unloads the
// library, and the process's handle count and private bytes stay flat.
// Cycles: 100 by default; KELVO_LOAD_CYCLES=1000 for the full run.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "messenger_sim/auth_service.h"
#include "support/process_footprint_win.h"
#include "messenger_sim/simulator.h"
#include "nrtimer/nr_timer_control.h"
#include "quorvin_standin/host_control.h"

namespace {

constexpr wchar_t kLibrary[] = L"kelvo_sdk.dll";

std::size_t Cycles() {
  const char* text = std::getenv("KELVO_LOAD_CYCLES");
  const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return value > 0 ? static_cast<std::size_t>(value) : 100;
}

using Footprint = reliability::ProcessFootprint;

Footprint Measure() { return reliability::MeasureProcess(); }

// One load of the host component that links kelvo_sdk (and so loads it),
// a handshake with the in-process messenger and one contact selection, and
// the unload. Returns the number of contacts selected, or a negative step.
int RunOneCycle() {
  HMODULE plugin = LoadLibraryW(L"module_host_plugin.dll");
  if (plugin == nullptr) return -1;
  auto get = [plugin](const char* name) { return reinterpret_cast<void*>(GetProcAddress(plugin, name)); };
  auto start = reinterpret_cast<const char* (*)(const char*, const char*)>(get("PluginStartSession"));
  auto set_key = reinterpret_cast<void (*)(const char*)>(get("PluginSetSessionKey"));
  auto select = reinterpret_cast<int (*)()>(get("PluginSelectContacts"));
  auto release = reinterpret_cast<void (*)()>(get("PluginRelease"));
  int result = -2;
  if (start && set_key && select && release) {
    const std::string code = start("app-cycles", "ou-alice");
    if (code.empty()) {
      result = -3;
    } else {
      set_key(messenger_sim::AuthService::SessionKeyFor(code).c_str());
      result = select();
    }
    release();
  }
  FreeLibrary(plugin);
  if (GetModuleHandleW(kLibrary) != nullptr) return -4;
  return result;
}

// The reference: the same load and unload with nothing run in between, so
// that what the loader itself keeps per cycle is told apart from ours.
bool LoadAndUnloadOnly() {
  HMODULE plugin = LoadLibraryW(L"module_host_plugin.dll");
  if (plugin == nullptr) return false;
  FreeLibrary(plugin);
  return GetModuleHandleW(kLibrary) == nullptr;
}

TEST(DllLoadUnload, EveryCycleSelectsAndUnloadsWithFlatHandlesAndMemory) {
  host_control::Reset();
  nrtimer_control::Reset();
  messenger_sim::Simulator simulator;
  ASSERT_TRUE(simulator.Start());
  const std::size_t cycles = Cycles();
  const std::size_t warm_up = cycles / 10;
  Footprint first;
  std::size_t good = 0;
  for (std::size_t i = 0; i < cycles; ++i) {
    if (i == warm_up) first = Measure();
    const int result = RunOneCycle();
    simulator.recorder().Clear();  // the messenger's own recording is not ours to count
    if (result == 3) {
      ++good;
    } else {
      ADD_FAILURE() << "cycle " << i << " gave " << result;
      break;
    }
  }
  const Footprint last = Measure();
  for (std::size_t i = 0; i < cycles; ++i) ASSERT_TRUE(LoadAndUnloadOnly()) << "reference cycle " << i;
  const long long loader_growth =
      static_cast<long long>(Measure().private_bytes) - static_cast<long long>(last.private_bytes);
  const long long handle_growth = static_cast<long long>(last.handles) - first.handles;
  const long long slot_growth = static_cast<long long>(last.handle_slot) - static_cast<long long>(first.handle_slot);
  const long long private_growth =
      static_cast<long long>(last.private_bytes) - static_cast<long long>(first.private_bytes);
  std::printf(
      "[load-unload] cycles=%zu selected=%zu; after %zu: handles=%lu handle-slot=%lu private=%zu; at the end: "
      "handles=%lu handle-slot=%lu private=%zu (growth %lld handles, %lld slots, %lld bytes)\n",
      cycles, good, warm_up, static_cast<unsigned long>(first.handles), static_cast<unsigned long>(first.handle_slot),
      first.private_bytes, static_cast<unsigned long>(last.handles), static_cast<unsigned long>(last.handle_slot),
      last.private_bytes, handle_growth, slot_growth, private_growth);
  std::printf("[load-unload] reference: %zu load/unload cycles with nothing run grow private bytes by %lld\n", cycles,
              loader_growth);
  EXPECT_EQ(good, cycles);
  EXPECT_LE(handle_growth, 8);
  EXPECT_LE(slot_growth, 8);
  EXPECT_LE(private_growth, 2 * 1024 * 1024);
}

}  // namespace
