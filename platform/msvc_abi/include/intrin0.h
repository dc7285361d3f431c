// The compiler's intrinsics, which the STL reaches through this name;
// clang declares MSVC's as builtins in its own <intrin.h>.
#pragma once
#include <intrin.h>
