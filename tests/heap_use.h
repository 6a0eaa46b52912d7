// heap_use.h: the bytes the process has allocated and not yet freed, for memory bounds in tests.
// With AddressSanitizer the allocator's own count is used: freed memory waits in its quarantine for
// a while, so the resident size there grows even when nothing is kept.
#pragma once
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();  // the sanitizer runtime's; GCC ships no header
inline size_t heap_in_use() { return __sanitizer_get_current_allocated_bytes(); }
#else
#include <malloc.h>
inline size_t heap_in_use() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // in the arenas, and blocks of their own (large ones)
}
#endif
