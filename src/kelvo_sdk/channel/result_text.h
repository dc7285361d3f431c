#pragma once

// The codes the library puts into a Status itself, and their words.

#include <cstdint>

#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

// Static English text for one of the library's own codes; "" for any other
// code (the messenger's and the link SDK's bring their own words).
const char* ResultText(std::int64_t code);

// A Status of the library's own (its message empty).
Status LibraryStatus(std::int64_t code);

}  // namespace kvapi
