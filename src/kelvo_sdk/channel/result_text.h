#pragma once

// The words for the codes the library puts into a Status itself, so that no
// code of ours reaches a host with an empty message.

#include <cstdint>

#include "kelvo_sdk/kvapi/types.h"

namespace kvapi {

// Static English text for one of the library's own codes; "" for any other
// code (the messenger's and the link SDK's bring their own words).
const char* ResultText(std::int64_t code);

// A Status of the library's own, carrying its text.
Status LibraryStatus(std::int64_t code);

}  // namespace kvapi
