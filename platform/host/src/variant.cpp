/*
 * Implements a tagged value that holds null, bool, integer, double, string, list, or a map of
 * string keys kept in insertion order. All contents live in a heap Data block owned through data_.
 * Copies deep-copy that block, and a moved-from Variant has no block and reads as null. Readers
 * never fail: a missing key or wrong type yields zero, false, an empty string or nullptr. Writing
 * through operator[] or Append turns the value into a map or list first.
 */
#include "base/variant/variant.h"

#include <utility>

namespace base {
namespace variant {

// Only the fields matching type carry meaning; integer serves both kInt32 and kInt64.
struct Variant::Data {
  VariantType type = VariantType::kNull;
  bool boolean = false;
  std::int64_t integer = 0;
  double real = 0.0;
  std::string text;
  std::vector<std::pair<std::string, Variant>> members;  // insertion order
  std::vector<Variant> items;
};

namespace {

// Never freed, so the references that the string getters return for missing or non-string values
// stay valid for the whole process.
const std::string& EmptyText() {
  static const std::string* const empty = new std::string();
  return *empty;
}

}  // namespace

Variant::Variant() : data_(new Data) {}

Variant::Variant(VariantType type) : data_(new Data) { data_->type = type; }

Variant::Variant(const std::string& text) : data_(new Data) {
  data_->type = VariantType::kString;
  data_->text = text;
}

Variant::Variant(const char* text) : data_(new Data) {
  data_->type = VariantType::kString;
  if (text) data_->text = text;
}

Variant::Variant(int value) : data_(new Data) {
  data_->type = VariantType::kInt32;
  data_->integer = value;
}

Variant Variant::Int64(std::int64_t value) {
  Variant v(VariantType::kInt64);
  v.data_->integer = value;
  return v;
}

Variant Variant::Bool(bool value) {
  Variant v(VariantType::kBool);
  v.data_->boolean = value;
  return v;
}

Variant Variant::Double(double value) {
  Variant v(VariantType::kDouble);
  v.data_->real = value;
  return v;
}

Variant::Variant(const Variant& other) : data_(new Data) {
  if (other.data_) *data_ = *other.data_;
}

// Leaves other without a block: Type() then reports kNull, and operator[] or Append allocate a
// fresh one.
Variant::Variant(Variant&& other) noexcept : data_(std::move(other.data_)) {}

Variant& Variant::operator=(const Variant& other) {
  if (this != &other) {
    // Copy first: other may be a member of this value.
    std::unique_ptr<Data> copy(new Data);
    if (other.data_) *copy = *other.data_;
    data_ = std::move(copy);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) data_ = std::move(other.data_);
  return *this;
}

Variant::~Variant() = default;

VariantType Variant::Type() const { return data_ ? data_->type : VariantType::kNull; }
bool Variant::IsNull() const { return Type() == VariantType::kNull; }
bool Variant::IsMap() const { return Type() == VariantType::kMap; }
bool Variant::IsList() const { return Type() == VariantType::kList; }
bool Variant::IsInt() const {
  return Type() == VariantType::kInt32 || Type() == VariantType::kInt64;
}
bool Variant::IsString() const { return Type() == VariantType::kString; }

Variant& Variant::operator[](const char* key) {
  if (!data_) data_.reset(new Data);
  // Any non-map value, including a list or a string, loses its contents and becomes an empty map
  // first.
  if (data_->type != VariantType::kMap) {
    *data_ = Data();
    data_->type = VariantType::kMap;
  }
  // A null key is the same as the empty-string key.
  const std::string name = key ? key : "";
  for (auto& member : data_->members) {
    if (member.first == name) return member.second;
  }
  // Appending may move the members vector, which invalidates pointers or references to this map's
  // members obtained from Find or from earlier operator[] calls.
  data_->members.emplace_back(name, Variant());
  return data_->members.back().second;
}

const Variant* Variant::Find(const std::string& key) const {
  if (!IsMap()) return nullptr;
  for (const auto& member : data_->members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

bool Variant::Has(const std::string& key) const { return Find(key) != nullptr; }

std::vector<std::string> Variant::Keys() const {
  std::vector<std::string> keys;
  if (IsMap()) {
    for (const auto& member : data_->members) keys.push_back(member.first);
  }
  return keys;
}

std::size_t Variant::Size() const {
  if (IsMap()) return data_->members.size();
  if (IsList()) return data_->items.size();
  return 0;
}

const char* Variant::GetCStr(const std::string& key) const { return GetCStr(key, ""); }

const char* Variant::GetCStr(const std::string& key, const char* default_value) const {
  const Variant* member = Find(key);
  // Returns a pointer into the member's own text, valid until that member is reassigned. A
  // non-string member gives the default, and a null default gives an empty string.
  if (member && member->IsString()) return member->data_->text.c_str();
  return default_value ? default_value : "";
}

int Variant::GetInt32(const std::string& key) const {
  // Keeps the low 32 bits, so 4294967301 (2^32 + 5) gives 5.
  return static_cast<int>(static_cast<std::uint32_t>(GetInt64(key)));
}

std::int64_t Variant::GetInt64(const std::string& key) const {
  const Variant* member = Find(key);
  return member ? member->AsInt64() : 0;
}

const std::string& Variant::GetString(const std::string& key) const {
  const Variant* member = Find(key);
  return member ? member->AsString() : EmptyText();
}

const std::string& Variant::AsString() const {
  return IsString() ? data_->text : EmptyText();
}

// There is no conversion between kinds: a double or a bool reads as 0 here.
std::int64_t Variant::AsInt64() const { return IsInt() ? data_->integer : 0; }

bool Variant::AsBool() const { return Type() == VariantType::kBool && data_->boolean; }

double Variant::AsDouble() const { return Type() == VariantType::kDouble ? data_->real : 0.0; }

void Variant::Append(Variant item) {
  if (!data_) data_.reset(new Data);
  if (data_->type != VariantType::kList) {
    *data_ = Data();
    data_->type = VariantType::kList;
  }
  data_->items.push_back(std::move(item));
}

const Variant* Variant::At(std::size_t index) const {
  if (!IsList() || index >= data_->items.size()) return nullptr;
  return &data_->items[index];
}

bool Variant::operator==(const Variant& other) const {
  // kInt32 and kInt64 differ here, so Variant(5) != Variant::Int64(5). Maps compare pairwise in
  // insertion order, so the same keys added in another order compare unequal.
  if (Type() != other.Type()) return false;
  switch (Type()) {
    case VariantType::kNull:
      return true;
    case VariantType::kBool:
      return data_->boolean == other.data_->boolean;
    case VariantType::kInt32:
    case VariantType::kInt64:
      return data_->integer == other.data_->integer;
    case VariantType::kDouble:
      return data_->real == other.data_->real;
    case VariantType::kString:
      return data_->text == other.data_->text;
    case VariantType::kList:
      return data_->items == other.data_->items;
    case VariantType::kMap:
      return data_->members == other.data_->members;
  }
  return false;
}

}  // namespace variant
}  // namespace base
