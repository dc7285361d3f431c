#pragma once

// The host's key/value type. A Variant holds nothing (null), an integer, a
// text, a list or a map of named members. Reads never fail: a missing key or
// a member of another type yields the reader's default ("" or 0).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/base_export.h"

namespace base {
namespace variant {

enum class VariantType : int {
  kNull = 0,
  kBool = 1,
  kInt32 = 2,
  kInt64 = 3,
  kDouble = 4,
  kString = 5,
  kList = 6,
  kMap = 7,
};

class QUORVIN_BASE_API Variant {
 public:
  Variant();                         // null
  explicit Variant(VariantType type);  // the empty value of that type; kMap: empty map
  Variant(const std::string& text);
  Variant(const char* text);         // null pointer: empty text
  Variant(int value);
  static Variant Int64(std::int64_t value);
  static Variant Bool(bool value);
  static Variant Double(double value);

  Variant(const Variant& other);
  Variant(Variant&& other) noexcept;
  Variant& operator=(const Variant& other);
  Variant& operator=(Variant&& other) noexcept;
  ~Variant();

  VariantType Type() const;
  bool IsNull() const;
  bool IsMap() const;
  bool IsList() const;
  bool IsInt() const;  // 32- or 64-bit integer
  bool IsString() const;

  // Map access. operator[] on a value that is not a map turns it into an
  // empty map first; an absent key is added with a null value.
  Variant& operator[](const char* key);
  bool Has(const std::string& key) const;
  const Variant* Find(const std::string& key) const;  // null when absent
  std::vector<std::string> Keys() const;               // in insertion order
  std::size_t Size() const;                            // members of a map, items of a list

  // Keyed readers. Never null; copy the result at once.
  const char* GetCStr(const std::string& key) const;
  const char* GetCStr(const std::string& key, const char* default_value) const;
  int GetInt32(const std::string& key) const;        // 64-bit members: their low 32 bits
  std::int64_t GetInt64(const std::string& key) const;
  const std::string& GetString(const std::string& key) const;

  // Readers of the value itself.
  const std::string& AsString() const;  // "" unless a text
  std::int64_t AsInt64() const;          // 0 unless an integer
  bool AsBool() const;
  double AsDouble() const;

  // Lists.
  void Append(Variant item);  // a value that is not a list becomes an empty list first
  const Variant* At(std::size_t index) const;  // null past the end

  bool operator==(const Variant& other) const;
  bool operator!=(const Variant& other) const { return !(*this == other); }

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

}  // namespace variant
}  // namespace base
