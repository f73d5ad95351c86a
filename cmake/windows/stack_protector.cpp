// The stack protector's run-time for the Windows program, in place of the
// one in mingw-w64's libssp, whose guard comes from CryptGenRandom and so
// would make the program import ADVAPI32.dll. Here the guard comes from
// msvcrt.dll's rand_s(), and a smashed stack, or a buffer that a
// _FORTIFY_SOURCE check finds overrun, ends the process at once with
// STATUS_STACK_BUFFER_OVERRUN, as a program of Microsoft's compiler ends.
// Nothing is written: the program writes to no stream but its table.
//
// Defining all of libssp's ssp.o here keeps the linker from taking that
// member: libssp's checked functions (__memcpy_chk and the rest), if any
// are called, still come from libssp.a and fail through __chk_fail below.

#define _CRT_RAND_S
#include <stdlib.h>
#include <windows.h>

#include <cstdint>

namespace {

// The code Windows gives a process ended for an overrun buffer.
constexpr UINT kStackBufferOverrun = 0xC0000409;

[[noreturn]] void Overrun() {
  TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
  __builtin_trap();  // TerminateProcess does not return for this process
}

}  // namespace

extern "C" {

// The guard that every protected function saves on entry and checks on
// return. It is set once, before main, while no protected function of the
// program is running; until then it is a fixed value with a zero byte,
// which string copies cannot forge.
std::uintptr_t __stack_chk_guard = 0x00000aff0a0dff00;

[[noreturn]] void __stack_chk_fail() { Overrun(); }
[[noreturn]] void __stack_chk_fail_local() { Overrun(); }
[[noreturn]] void __chk_fail() { Overrun(); }

}  // extern "C"

namespace {

// Run before main by the C runtime, as libssp's own setup is. If rand_s
// fails, the fixed guard stays. Unprotected itself: it returns under
// another guard than it was entered with.
__attribute__((constructor, no_stack_protector)) void SetGuard() {
  unsigned int high = 0;
  unsigned int low = 0;
  if (rand_s(&high) == 0 && rand_s(&low) == 0) {
    __stack_chk_guard = (std::uintptr_t{high} << 32) | low;
  }
}

}  // namespace
