#include "core/vectorstate.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace solvan::cpu {

#if defined(__x86_64__) || defined(__i386__)

namespace {

__attribute__((target("avx"))) void zeroUpper() {
    _mm256_zeroupper();
}

// Set while the program starts, possibly before the compiler's own processor probe.
const bool kHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

}  // namespace

void releaseUpperVectorState() {
    if (kHasAvx) {
        zeroUpper();
    }
}

#else

void releaseUpperVectorState() {}

#endif

}  // namespace solvan::cpu
