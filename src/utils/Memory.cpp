#include "utils/Memory.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mw::utils {

void KeepHeapTrimmed() noexcept
{
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MXFAST, 0);
        // Setting the threshold also stops glibc from raising it after large frees.
        mallopt(M_TRIM_THRESHOLD, 128 << 10);
    });
#endif
}

bool ReleaseFreeMemory() noexcept
{
#if defined(__GLIBC__)
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

}  // namespace mw::utils
