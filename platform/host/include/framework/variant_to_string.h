#pragma once

#include <string>

#include "base/variant/variant.h"
#include "framework/framework_export.h"

namespace framework {

// Renders a value for log lines in a JSON-like form; a null pointer is "null".
QUORVIN_FRAMEWORK_API std::string VariantToString(const base::variant::Variant* value);

}  // namespace framework
