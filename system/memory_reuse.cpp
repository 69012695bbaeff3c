#include "system/memory_reuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tersanova {

void ReuseFreedMemory() {
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace tersanova
