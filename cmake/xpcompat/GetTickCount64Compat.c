/* Windows XP has no GetTickCount64, yet libwinpthread imports it, so without this no program of
   ours would load there. This object is linked into every Windows program and DLL ahead of the
   import libraries and defines the import slot that callers jump through itself; kernel32's
   entry is then never pulled in. The first call looks the function up in kernel32 (Vista and
   later) and otherwise extends GetTickCount to 64 bits. */
#include <windows.h>

#include "TickExtend.h"

typedef ULONGLONG(WINAPI* Tick64Fn)(void);

#if defined(__i386__)
#define KORVANE_TICK64_SLOT "__imp__GetTickCount64@0"
#elif defined(__x86_64__)
#define KORVANE_TICK64_SLOT "__imp_GetTickCount64"
#else
#error "no import slot name for this architecture"
#endif

static ULONGLONG WINAPI resolve_tick64(void);

/* Callers compile `GetTickCount64()` to an indirect call through this pointer. */
Tick64Fn korvane_tick64_slot __asm__(KORVANE_TICK64_SLOT) = resolve_tick64;

static uint32_t read_tick32(void)
{
    return GetTickCount();
}

/* Counts from the process's first call rather than from boot once the machine has been up for
   more than 49.7 days; callers only take differences. */
static ULONGLONG WINAPI tick64_from_tick32(void)
{
    static uint64_t last __attribute__((aligned(8)));
    return korvane_tick64_extend(&last, read_tick32);
}

static ULONGLONG WINAPI resolve_tick64(void)
{
    Tick64Fn fn = NULL;
    HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    if (kernel32) fn = (Tick64Fn)(void (*)(void))GetProcAddress(kernel32, "GetTickCount64");
    if (!fn) fn = tick64_from_tick32;
    /* Threads racing here all store the same function. */
    __atomic_store_n(&korvane_tick64_slot, fn, __ATOMIC_RELEASE);
    return fn();
}
