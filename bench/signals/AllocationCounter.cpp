// The program's operator new counts its calls. Kept apart from the benchmarks, so that the
// compiler does not see the replacement inlined next to the library's allocations.

#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

std::size_t g_allocations = 0;

}  // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* block = std::malloc(size != 0 ? size : 1)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

namespace mw::bench {

std::size_t GetAllocationCount() noexcept
{
    return g_allocations;
}

}  // namespace mw::bench
