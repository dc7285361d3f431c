#pragma once

// The handles of the C face. A handle is a number the registry hands out,
// never an address, and never handed out twice, so a closed or made-up
// handle is recognised as such instead of being dereferenced.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "kelvo_sdk/c_api/c_client.h"
#include "kelvo_sdk/kelvo_c.h"

namespace kelvo_c {

class ClientRegistry {
 public:
  // The process-wide registry; never destroyed, so a client left open at
  // exit is not torn down while the process unloads.
  static ClientRegistry& Instance();

  kelvo_client* Add(std::shared_ptr<CClient> client);
  // The client behind `handle`, checked to be used on its own thread.
  kelvo_status Find(kelvo_client* handle, std::shared_ptr<CClient>* client);
  // Takes the client out; the caller closes it outside the lock.
  kelvo_status Remove(kelvo_client* handle, std::shared_ptr<CClient>* client);
  // Takes every client out, whatever its thread: for the library's unload.
  std::vector<std::shared_ptr<CClient>> RemoveAll();
  bool Empty();

 private:
  kelvo_status Lookup(kelvo_client* handle, std::shared_ptr<CClient>* client);

  std::mutex mutex_;
  std::uintptr_t first_ = 0x4b100;
  std::uintptr_t next_ = first_;
  std::unordered_map<std::uintptr_t, std::shared_ptr<CClient>> live_;
};

}  // namespace kelvo_c
