#pragma once

// Bytes the process's allocator currently hands out, for "no growth"
// checks; 0 where it cannot be measured (under a sanitizer's allocator).

#include <cstddef>

namespace reliability {

std::size_t HeapInUse();

}  // namespace reliability
