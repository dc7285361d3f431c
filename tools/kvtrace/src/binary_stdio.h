#pragma once

namespace kvtrace {

// Standard input and output carry bytes unchanged (no CR/LF translation on
// Windows), so that a plaintext round-trips through encrypt and decrypt.
void UseBinaryStdio();

}  // namespace kvtrace
