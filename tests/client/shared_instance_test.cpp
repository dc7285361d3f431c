// Its own process: the process-wide instance lives until exit.

#include <gtest/gtest.h>

#include "kelvo_sdk/kv_client_wrapper.h"

namespace {

// The holder count is read rather than assumed, since other owners may already share the
// process-wide instance; each extra reference must raise it by exactly one.
TEST(SharedInstance, EveryWayOfAskingGivesTheSameInstance) {
  const auto first = KVClinetWrapper::SharedInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(KVClinetWrapper::SharedInstance(), first);
  EXPECT_EQ(GetClientWrapperInstance(), first);
  const long holders = first.use_count();
  {
    const auto another = GetClientWrapperInstance();
    EXPECT_EQ(first.use_count(), holders + 1);
  }
  EXPECT_EQ(first.use_count(), holders);
}

}  // namespace
