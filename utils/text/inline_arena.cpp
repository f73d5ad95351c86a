/*
 * Serves from the heap what the arena cannot fit.
 */
#include "utils/text/inline_arena.hpp"

#include <new>

namespace utils::text {

// Throws std::bad_alloc on failure, never returning null.
void* HeapAllocate(std::size_t bytes) { return ::operator new(bytes); }

void HeapFree(void* p) { ::operator delete(p); }

}  // namespace utils::text
