#pragma once

// Runs a suite on both AES paths: the AES instructions (parameter true,
// skipped on a CPU without them) and the portable tables (false).

#include <gtest/gtest.h>

#include <string>

#include "kelvo_sdk/cipher/aes256.h"

namespace kvapi_test {

class AesPathTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !kvapi::aes::HardwareAvailable()) GTEST_SKIP() << "no AES instructions on this CPU";
    kvapi::aes::SetHardwareEnabled(GetParam());
  }
  void TearDown() override { kvapi::aes::SetHardwareEnabled(true); }
};

// "Hardware" / "Portable", for INSTANTIATE_TEST_SUITE_P.
inline std::string AesPathName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Hardware" : "Portable";
}

}  // namespace kvapi_test
