// Objects MSVC's static runtime puts in every module: the vftable that
// every type descriptor points at, the type-name cache root, the
// instruction-set level the STL consults, and the floating-point marker.

#include <isa_availability.h>
#include <typeinfo>

type_info::~type_info() noexcept {}

extern "C" {
// The vftable's one slot: the scalar deleting destructor.
static void __fastcall TypeInfoDelete(type_info* self, void*, unsigned flags) {
  self->type_info::~type_info();  // qualified: not the virtual call back into this slot
  if (flags & 1) ::operator delete(self);
}
extern const void* const kTypeInfoVftable[] __asm__("??_7type_info@@6B@");
const void* const kTypeInfoVftable[] = {reinterpret_cast<const void*>(&TypeInfoDelete)};

struct __type_info_node {
  void* head;
  unsigned short depth;
  unsigned short sequence;
};
__type_info_node __type_info_root_node = {};

int __isa_available = __ISA_AVAILABLE_SSE2;
int _fltused = 0x9875;
}
