/*
 * Renders a Variant tree as JSON-style text by recursing through lists and maps, writing map
 * members in insertion order; a null pointer renders as null.
 */
#include "framework/variant_to_string.h"

#include <cstdio>
#include <string>

namespace framework {

namespace {

using base::variant::Variant;
using base::variant::VariantType;

void AppendQuoted(const std::string& text, std::string* out) {
  out->push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '"': *out += "\\\""; break;
      case '\\': *out += "\\\\"; break;
      case '\n': *out += "\\n"; break;
      case '\r': *out += "\\r"; break;
      case '\t': *out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          *out += escaped;
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
  out->push_back('"');
}

void Render(const Variant& value, std::string* out) {
  switch (value.Type()) {
    case VariantType::kNull: *out += "null"; break;
    case VariantType::kBool: *out += value.AsBool() ? "true" : "false"; break;
    case VariantType::kInt32:
    case VariantType::kInt64: *out += std::to_string(value.AsInt64()); break;
    // std::to_string prints fixed notation with six decimals, so 0.5 renders as 0.500000 and very
    // small values as 0.000000.
    case VariantType::kDouble: *out += std::to_string(value.AsDouble()); break;
    case VariantType::kString: AppendQuoted(value.AsString(), out); break;
    case VariantType::kList: {
      out->push_back('[');
      for (std::size_t i = 0; i < value.Size(); ++i) {
        if (i) out->push_back(',');
        Render(*value.At(i), out);
      }
      out->push_back(']');
      break;
    }
    case VariantType::kMap: {
      out->push_back('{');
      bool first = true;
      for (const auto& key : value.Keys()) {
        if (!first) out->push_back(',');
        first = false;
        AppendQuoted(key, out);
        out->push_back(':');
        // Keys() lists each member once and operator[] never adds a duplicate key, so Find returns
        // this key's own value and never null.
        Render(*value.Find(key), out);
      }
      out->push_back('}');
      break;
    }
  }
}

}  // namespace

std::string VariantToString(const Variant* value) {
  std::string out;
  if (!value) return "null";
  Render(*value, &out);
  return out;
}

}  // namespace framework
