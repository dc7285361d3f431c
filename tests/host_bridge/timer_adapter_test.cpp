/*
 * Tests the COM-style timer callback adapter that a CNRTimerCallbackPtr holder creates for an
 * owner. The tests cover the adapter's interface queries and reference counts, OnTimer dispatch to
 * a bound owner method, and its answer once the holder has unbound. They also check when bound
 * method objects are deleted, and delivery through the NRTimer service on a manual clock. The
 * adapter can outlive its holder through references taken by a timer service. It must then answer
 * without reaching an owner that may already be gone.
 */
#include "kelvo_sdk/host_bridge/timer_callback.h"

#include <gtest/gtest.h>

#include <vector>

#include "nrtimer/nr_timer_control.h"

namespace {

// Owner returns S_OK only for timer id 1 and E_NOTIMPL otherwise, and records every id it is
// called with. Tests can thus see both the answer passed through and whether the owner was
// reached.
struct Owner {
  HRESULT OnTimer(unsigned int timer_id) {
    ids.push_back(timer_id);
    return timer_id == 1 ? S_OK : E_NOTIMPL;
  }
  std::vector<unsigned int> ids;
};

using Holder = CNRTimerCallbackPtr<Owner>;

// A bound method that counts its own destruction.
struct CountingMethod : CNRTimerCallback<Owner>::FOnTimer {
  explicit CountingMethod(int* destroyed) : destroyed_(destroyed) {}
  ~CountingMethod() override { ++*destroyed_; }
  // S_FALSE differs from anything Owner returns, so a result of S_FALSE proves this object, not
  // Owner, was invoked.
  HRESULT Invoke(unsigned int) override { return S_FALSE; }
  int* destroyed_;
};

// An IID matching neither IUnknown nor INRTimerCallback, used to check that other queries are
// refused.
const IID kOtherIid = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

class TimerAdapterTest : public ::testing::Test {
 protected:
  // The timer service's control state is reset around each test, so a timeout pending in one test
  // never fires in another.
  void SetUp() override { nrtimer_control::Reset(); }
  void TearDown() override { nrtimer_control::Reset(); }
};

TEST_F(TimerAdapterTest, QueryInterfaceAnswersForItsTwoInterfacesOnly) {
  Owner owner;
  Holder holder(&owner);
  INRTimerCallback* adapter = holder.timer_callback();
  ASSERT_NE(adapter, nullptr);

  void* as_unknown = nullptr;
  void* as_timer = nullptr;
  EXPECT_EQ(adapter->QueryInterface(IID_IUnknown, &as_unknown), S_OK);
  EXPECT_EQ(adapter->QueryInterface(IID_INRTimerCallback, &as_timer), S_OK);
  EXPECT_EQ(as_unknown, as_timer);
  EXPECT_EQ(as_timer, static_cast<void*>(adapter));
  // Two references handed out plus the holder's.
  EXPECT_EQ(adapter->AddRef(), 4u);
  EXPECT_EQ(adapter->Release(), 3u);
  adapter->Release();
  adapter->Release();

  // The out pointer starts non-null, so the check below proves that a refused query clears it.
  void* other = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(adapter->QueryInterface(kOtherIid, &other), static_cast<HRESULT>(0x80004002u));
  EXPECT_EQ(other, nullptr);
  // A null out pointer is refused with its own code rather than written through.
  EXPECT_EQ(adapter->QueryInterface(IID_IUnknown, nullptr), static_cast<HRESULT>(0x80004003u));
}

TEST_F(TimerAdapterTest, OnTimerDependsOnOwnerAndMethod) {
  Owner owner;
  Holder holder(&owner);
  INRTimerCallback* adapter = holder.timer_callback();
  EXPECT_EQ(adapter->OnTimer(1), static_cast<HRESULT>(0x80004001u)) << "no method bound yet";
  holder.BindOnTimer(&owner, &Owner::OnTimer);
  EXPECT_EQ(adapter->OnTimer(1), S_OK);
  EXPECT_EQ(adapter->OnTimer(2), static_cast<HRESULT>(0x80004001u)) << "the owner's own answer";
  EXPECT_EQ(owner.ids, (std::vector<unsigned int>{1, 2}));
  // OnTimerErased for a timer id only needs to return.
  EXPECT_EQ(adapter->GetTimerPriority(), 0);
  adapter->OnTimerErased(1);
}

TEST_F(TimerAdapterTest, AStillReferencedAdapterAnswersUnexpectedAfterItsOwnerIsGone) {
  INRTimerCallback* adapter = nullptr;
  std::vector<unsigned int> seen;
  {
    Owner owner;
    Holder holder(&owner);
    holder.BindOnTimer(&owner, &Owner::OnTimer);
    adapter = holder.timer_callback();
    adapter->AddRef();  // as a timer service would
    holder.Unbind();
    // The ids are copied while the owner still exists. It is destroyed at the closing brace, while
    // the adapter lives on through its extra reference.
    seen = owner.ids;
  }
  EXPECT_EQ(adapter->OnTimer(1), static_cast<HRESULT>(0x8000FFFFu));
  EXPECT_TRUE(seen.empty());
  // Releasing the test's reference brings the count to zero, the last reference.
  EXPECT_EQ(adapter->Release(), 0u);
}

TEST_F(TimerAdapterTest, TheMethodIsDeletedWhenReplacedAndWithTheLastReference) {
  Owner owner;
  int destroyed = 0;
  auto* holder = new Holder(&owner);
  INRTimerCallback* adapter = holder->timer_callback();
  // BindMethod belongs to the typed adapter, so the interface pointer is cast back to bind a
  // method object directly.
  auto* typed = static_cast<CNRTimerCallback<Owner>*>(adapter);
  typed->BindMethod(new CountingMethod(&destroyed));
  EXPECT_EQ(adapter->OnTimer(9), S_FALSE);
  typed->BindMethod(new CountingMethod(&destroyed));
  // Binding the second method deleted the first.
  EXPECT_EQ(destroyed, 1);
  // This extra reference keeps the adapter alive past the holder, so the second deletion below
  // comes from unbinding, not from the adapter being destroyed.
  adapter->AddRef();
  delete holder;  // unbinds: the method goes with it
  EXPECT_EQ(destroyed, 2);
  adapter->Release();
}

TEST_F(TimerAdapterTest, TheServiceReachesTheOwnerOnlyWhileBound) {
  nrtimer_control::UseManualClock(true);
  Owner owner;
  {
    Holder holder(&owner);
    holder.BindOnTimer(&owner, &Owner::OnTimer);
    NRTimer::SetTimeout(3000, holder.timer_callback(), 1);
    // Advance returns how many timeouts fired: none at 2999 ms, one when the clock reaches 3000
    // ms.
    EXPECT_EQ(nrtimer_control::Advance(2999), 0u);
    EXPECT_EQ(nrtimer_control::Advance(1), 1u);
    EXPECT_EQ(owner.ids, (std::vector<unsigned int>{1}));
    // Pending when the holder lets go: the service keeps the adapter alive.
    NRTimer::SetTimeout(10, holder.timer_callback(), 7);
  }
  EXPECT_EQ(nrtimer_control::Advance(10), 1u);
  // The second timeout still fires, but the holder unbound at the end of its scope. The owner,
  // which is still alive, is therefore not called.
  EXPECT_EQ(owner.ids, (std::vector<unsigned int>{1}));
}

}  // namespace
