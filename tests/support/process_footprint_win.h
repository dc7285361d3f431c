#pragma once

// What a long run must not grow: the process's handles and private bytes.
// Wine answers GetProcessHandleCount with 0 and fills no PrivateUsage, so
// both are also read another way that it does support: handles by the
// lowest free slot of the handle table (a new handle takes it, so leaked
// handles push it up), private bytes by walking the committed private
// regions of the address space with VirtualQuery.

#include <windows.h>
#include <psapi.h>

#include <cstddef>
#include <cstdint>

namespace reliability {

struct ProcessFootprint {
  DWORD handles = 0;              // GetProcessHandleCount; 0 where not supported
  std::uintptr_t handle_slot = 0;  // index of the lowest free handle slot
  std::size_t private_bytes = 0;   // committed private memory
};

inline ProcessFootprint MeasureProcess() {
  ProcessFootprint footprint;
  if (!GetProcessHandleCount(GetCurrentProcess(), &footprint.handles)) footprint.handles = 0;
  if (HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    footprint.handle_slot = reinterpret_cast<std::uintptr_t>(probe) / 4;
    CloseHandle(probe);
  }
  MEMORY_BASIC_INFORMATION region = {};
  const char* address = nullptr;
  while (VirtualQuery(address, &region, sizeof(region)) == sizeof(region)) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) footprint.private_bytes += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return footprint;
}

}  // namespace reliability
