// The replaceable allocation functions over ucrtbase's heap, as MSVC's
// static runtime links them into every module: each module allocates and
// frees through the one process heap, so memory may cross the boundary.

#include <malloc.h>
#include <stdlib.h>

#include <new>

// The runtime's new-handler hook: nonzero when a handler freed memory and
// the allocation is worth trying again.
extern "C" __declspec(dllimport) int __cdecl _callnewh(size_t size);

namespace {
// A zero-size request becomes one byte so that each call returns a distinct non-null block; when
// malloc fails, the new-handler hook is asked, and the loop retries while the hook reports success
// and throws bad_alloc once it returns zero.
void* Allocate(size_t size) {
  for (;;) {
    if (void* block = malloc(size ? size : 1)) return block;
    if (_callnewh(size) == 0) throw std::bad_alloc();
  }
}

// The same retry loop serves over-aligned types; _aligned_malloc needs the alignment to be a power
// of two.
void* AllocateAligned(size_t size, std::align_val_t alignment) {
  for (;;) {
    if (void* block = _aligned_malloc(size ? size : 1, static_cast<size_t>(alignment))) return block;
    if (_callnewh(size) == 0) throw std::bad_alloc();
  }
}
}  // namespace

namespace std {
// The object that nothrow new-expressions name to select the overloads below.
nothrow_t const nothrow{};
}  // namespace std

void* __cdecl operator new(size_t size) { return Allocate(size); }
void* __cdecl operator new[](size_t size) { return Allocate(size); }
// The nothrow forms call malloc once and return NULL on failure, without consulting the
// new-handler or retrying.
void* __cdecl operator new(size_t size, std::nothrow_t const&) noexcept { return malloc(size ? size : 1); }
void* __cdecl operator new[](size_t size, std::nothrow_t const&) noexcept { return malloc(size ? size : 1); }
// Blocks from malloc go back through free, and the size and nothrow variants ignore their extra
// argument.
void __cdecl operator delete(void* block) noexcept { free(block); }
void __cdecl operator delete[](void* block) noexcept { free(block); }
void __cdecl operator delete(void* block, std::nothrow_t const&) noexcept { free(block); }
void __cdecl operator delete[](void* block, std::nothrow_t const&) noexcept { free(block); }
void __cdecl operator delete(void* block, size_t) noexcept { free(block); }
void __cdecl operator delete[](void* block, size_t) noexcept { free(block); }

// Over-aligned types reach these overloads, and each one has its matching aligned delete below.
void* __cdecl operator new(size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* __cdecl operator new[](size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* __cdecl operator new(size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
  // The nothrow aligned form makes one attempt and returns NULL on failure.
  return _aligned_malloc(size ? size : 1, static_cast<size_t>(alignment));
}
void* __cdecl operator new[](size_t size, std::align_val_t alignment, std::nothrow_t const&) noexcept {
  return _aligned_malloc(size ? size : 1, static_cast<size_t>(alignment));
}
// Blocks from _aligned_malloc are released only by _aligned_free, so every align_val_t delete
// pairs with one of the aligned new forms above and never with plain free.
void __cdecl operator delete(void* block, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete(void* block, std::align_val_t, std::nothrow_t const&) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, std::align_val_t, std::nothrow_t const&) noexcept { _aligned_free(block); }
void __cdecl operator delete(void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
void __cdecl operator delete[](void* block, size_t, std::align_val_t) noexcept { _aligned_free(block); }
