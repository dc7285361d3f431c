/*
 * Maps the C face's handle numbers to live shared CClient objects in a mutex-guarded table,
 * issuing numbers from a counter that only grows. Find and Remove share the unlocked Lookup.
 * Lookup tells a number that was issued and since removed apart from one never issued, and refuses
 * a client used from any thread but the one that opened it. Remove and RemoveAll take clients out
 * of the table so the caller can close them after the lock is released.
 */
#include "kelvo_sdk/c_api/client_registry.h"

#include <utility>

namespace kelvo_c {
namespace {

// Handles step by 16 so that they look like aligned pointers to a debugger
// and cannot be mistaken for small integers such as a status code.
constexpr std::uintptr_t kHandleStep = 16;

}  // namespace

ClientRegistry& ClientRegistry::Instance() {
  static ClientRegistry* registry = new ClientRegistry;
  return *registry;
}

kelvo_client* ClientRegistry::Add(std::shared_ptr<CClient> client) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::uintptr_t value = next_;
  // Numbers are never reused: the first client gets 0x4b100, the second 0x4b110, and so on.
  next_ += kHandleStep;
  live_.emplace(value, std::move(client));
  return reinterpret_cast<kelvo_client*>(value);
}

kelvo_status ClientRegistry::Lookup(kelvo_client* handle, std::shared_ptr<CClient>* client) {
  if (handle == nullptr) return KELVO_ERROR_NULL_HANDLE;
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  const auto found = live_.find(value);
  if (found == live_.end()) {
    // With first_ 0x4b100 and next_ 0x4b120, an absent 0x4b110 reports KELVO_ERROR_CLOSED. A value
    // such as 0x4b108, 0x4b120 or 0x10 reports KELVO_ERROR_UNKNOWN_HANDLE.
    const bool handed_out = value >= first_ && value < next_ && (value - first_) % kHandleStep == 0;
    return handed_out ? KELVO_ERROR_CLOSED : KELVO_ERROR_UNKNOWN_HANDLE;
  }
  // The thread is checked only for a live client. Remove applies the same check, so only the owner
  // thread can close through a handle.
  if (!found->second->OnOwnerThread()) return KELVO_ERROR_WRONG_THREAD;
  *client = found->second;
  return KELVO_OK;
}

kelvo_status ClientRegistry::Find(kelvo_client* handle, std::shared_ptr<CClient>* client) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Lookup(handle, client);
}

kelvo_status ClientRegistry::Remove(kelvo_client* handle, std::shared_ptr<CClient>* client) {
  std::lock_guard<std::mutex> lock(mutex_);
  const kelvo_status status = Lookup(handle, client);
  if (status != KELVO_OK) return status;
  live_.erase(reinterpret_cast<std::uintptr_t>(handle));
  return KELVO_OK;
}

// Unlike Remove, this takes clients out without any thread check.
std::vector<std::shared_ptr<CClient>> ClientRegistry::RemoveAll() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::shared_ptr<CClient>> clients;
  for (auto& entry : live_) clients.push_back(std::move(entry.second));
  live_.clear();
  return clients;
}

bool ClientRegistry::Empty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return live_.empty();
}

}  // namespace kelvo_c
