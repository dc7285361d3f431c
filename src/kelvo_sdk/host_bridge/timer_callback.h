#pragma once

// Adapter between the timer service, which keeps COM-style callback objects
// alive by reference count, and an owner that is not such an object and may
// go away while the service still holds a reference. The adapter forwards
// OnTimer to a member function of its owner only while it is bound; once the
// owner has unbound it, a late OnTimer answers E_UNEXPECTED and reaches
// nobody.

#include <windows.h>

#include <atomic>
#include <utility>

#include "nrtimer/nr_timer.h"

// Base of bound methods.
class FWeakCallback {
 public:
  virtual ~FWeakCallback() = default;
};

// Reference count without a lock: atomic operations only.
class CComObjectRootNoLock {
 protected:
  ULONG InternalAddRef() { return ++ref_count_; }
  ULONG InternalRelease() { return --ref_count_; }
  void MarkDestroying() { ref_count_ = kDestroying; }

 private:
  // Written over the count while the object is being freed, so that a stray
  // AddRef from a destructor cannot bring it back to life.
  static constexpr ULONG kDestroying = 0xC0000001u;
  std::atomic<ULONG> ref_count_{0};
};

template <class T>
class CNRTimerCallback : public INRTimerCallback, public CComObjectRootNoLock {
 public:
  class FOnTimer : public FWeakCallback {
   public:
    virtual HRESULT Invoke(unsigned int timer_id) = 0;
  };

  explicit CNRTimerCallback(T* owner) : owner_(owner) {}
  virtual ~CNRTimerCallback() { delete method_; }

  HRESULT STDMETHODCALLTYPE OnTimer(unsigned int timer_id) override {
    if (!owner_) return E_UNEXPECTED;
    if (!method_) return E_NOTIMPL;
    // The owner's method may drop the last outside reference (the owner
    // unbinding itself); keep this object alive until the call returns.
    AddRef();
    const HRESULT result = method_->Invoke(timer_id);
    Release();
    return result;
  }
  int STDMETHODCALLTYPE GetTimerPriority() override { return 0; }
  void STDMETHODCALLTYPE OnTimerErased(unsigned int) override {}

  // Takes ownership of method; any method bound before is deleted.
  void BindMethod(FOnTimer* method) { delete std::exchange(method_, method); }
  void UnbindMethod() { delete std::exchange(method_, nullptr); }
  void ClearOwner() { owner_ = nullptr; }

 private:
  T* owner_;                    // not owned
  FOnTimer* method_ = nullptr;  // owned
};

// A member function of the owner, bound as the adapter's timer method.
template <class T, class Method>
class OnTimerRawMethod : public Method {
 public:
  using MemberFunction = HRESULT (T::*)(unsigned int);
  OnTimerRawMethod(T* owner, MemberFunction function) : owner_(owner), function_(function) {}
  HRESULT Invoke(unsigned int timer_id) override { return (owner_->*function_)(timer_id); }

 private:
  T* owner_;
  MemberFunction function_;
};

// The concrete, heap-allocated adapter. It does not count towards the
// library's module lock.
template <class Base, class T>
class CParamComObjectNoLock final : public Base {
 public:
  explicit CParamComObjectNoLock(T* owner) : Base(owner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_INRTimerCallback)) {
      *object = static_cast<INRTimerCallback*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return this->InternalAddRef(); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG count = this->InternalRelease();
    if (count == 0) {
      this->MarkDestroying();
      delete this;
    }
    return count;
  }
};

// A smart pointer that keeps one reference to a COM-style object.
template <class I>
class CNRComPtr {
 public:
  CNRComPtr() = default;
  explicit CNRComPtr(I* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  CNRComPtr(const CNRComPtr&) = delete;
  CNRComPtr& operator=(const CNRComPtr&) = delete;
  virtual ~CNRComPtr() { Reset(); }

  I* get() const { return object_; }
  I* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset() {
    if (I* object = std::exchange(object_, nullptr)) object->Release();
  }

 private:
  I* object_ = nullptr;
};

// The owner's holder of its timer adapter.
template <class T>
class CNRTimerCallbackPtr : public CNRComPtr<CNRTimerCallback<T>> {
 public:
  using Adapter = CNRTimerCallback<T>;
  using Object = CParamComObjectNoLock<Adapter, T>;
  using Method = OnTimerRawMethod<T, typename Adapter::FOnTimer>;

  CNRTimerCallbackPtr() = default;
  // Creates an adapter bound to owner, without a timer method yet.
  explicit CNRTimerCallbackPtr(T* owner) : CNRComPtr<Adapter>(new Object(owner)) {}
  ~CNRTimerCallbackPtr() override { Unbind(); }

  void BindOnTimer(T* owner, typename Method::MemberFunction function) {
    if (this->get()) this->get()->BindMethod(new Method(owner, function));
  }

  // The owner is going away: forget it and drop this holder's reference. A
  // service that still holds one gets E_UNEXPECTED from OnTimer.
  void Unbind() {
    if (Adapter* adapter = this->get()) {
      adapter->UnbindMethod();
      adapter->ClearOwner();
    }
    this->Reset();
  }

  INRTimerCallback* timer_callback() const { return this->get(); }
};
