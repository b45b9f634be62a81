/* Extends a 32-bit millisecond count, which wraps every 49.7 days, to 64 bits. Lock-free and
   safe to call from any number of threads. Plain C with GCC atomics, so that the stand-in for
   GetTickCount64 and its tests share it. */
#ifndef KORVANE_XPCOMPAT_TICK_EXTEND_H
#define KORVANE_XPCOMPAT_TICK_EXTEND_H

#include <stdint.h>

/* `last` holds the latest extended value handed out; start it at 0 and align it to 8 bytes
   (64-bit atomics on i686). A wrap is seen only if some call happens at least once a period. */
static inline uint64_t korvane_tick64_extend(uint64_t* last, uint32_t (*read_tick32)(void))
{
    uint64_t seen = __atomic_load_n(last, __ATOMIC_ACQUIRE);
    for (;;) {
        /* Read the count only after loading `seen`: it cannot then be older than the count
           stored there, so the unsigned 32-bit difference is the time passed, across a wrap
           too. Reading it first would let a thread that stalled before a wrap add a period. */
        uint32_t now = read_tick32();
        uint64_t next = seen + (uint32_t)(now - (uint32_t)seen);
        if (next == seen || __atomic_compare_exchange_n(last, &seen, next, 0, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE))
            return next;
        /* Another thread moved it on; `seen` now holds its value. */
    }
}

#endif
