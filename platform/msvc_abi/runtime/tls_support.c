/* The module's static TLS directory: the loader gives each thread a copy of
   .tls (the statics' epoch lives there) and stores the slot in _tls_index. */
#include <windows.h>

ULONG _tls_index = 0;

/* Offset of the thread's TLS array in the TEB, which compiled code reads
   through this absolute symbol. */
__asm__(".globl __tls_array\n.set __tls_array, 0x2c");

#pragma section(".tls", read, write)
#pragma section(".tls$ZZZ", read, write)
#pragma section(".CRT$XLA", long, read)
#pragma section(".CRT$XLZ", long, read)

__declspec(allocate(".tls")) char _tls_start = 0;
__declspec(allocate(".tls$ZZZ")) char _tls_end = 0;
__declspec(allocate(".CRT$XLA")) PIMAGE_TLS_CALLBACK __xl_a = 0;
__declspec(allocate(".CRT$XLZ")) PIMAGE_TLS_CALLBACK __xl_z = 0;

const IMAGE_TLS_DIRECTORY _tls_used = {
    (ULONG)(ULONG_PTR)&_tls_start, (ULONG)(ULONG_PTR)&_tls_end, (ULONG)(ULONG_PTR)&_tls_index,
    (ULONG)(ULONG_PTR)(&__xl_a + 1), 0, 0};
