#pragma once

// A timer callback that counts its references and records what reaches it.
#include <windows.h>

#include <functional>
#include <vector>

#include "nrtimer/nr_timer.h"

namespace timer_test {

class FakeCallback : public INRTimerCallback {
 public:
  explicit FakeCallback(int priority = 0) : priority_(priority) {}
  virtual ~FakeCallback() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_INRTimerCallback)) {
      *object = static_cast<INRTimerCallback*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  // Lives on the test's stack: the count only tells whether the service
  // gave back what it took.
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&refs_)); }

  HRESULT STDMETHODCALLTYPE OnTimer(unsigned int timer_id) override {
    fired.push_back(timer_id);
    if (on_timer) on_timer(timer_id);
    return S_OK;
  }
  int STDMETHODCALLTYPE GetTimerPriority() override { return priority_; }
  void STDMETHODCALLTYPE OnTimerErased(unsigned int timer_id) override { erased.push_back(timer_id); }

  LONG refs() const { return refs_; }

  std::vector<unsigned int> fired;
  std::vector<unsigned int> erased;
  std::function<void(unsigned int)> on_timer;

 private:
  int priority_;
  volatile LONG refs_ = 1;  // the test's own reference
};

}  // namespace timer_test
