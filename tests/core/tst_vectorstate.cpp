// The release of the upper vector registers: after 256-bit work they are in use, and the
// calculations' entry leaves them unused again, so that the SSE arithmetic after it runs at
// full speed.
#include "core/vectorstate.h"

#include <QtTest>

#include <cpuid.h>

namespace {

// XGETBV with ECX = 1: the state components in use (bit 2: the upper halves of YMM0-15).
bool canAskWhatIsInUse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid_count(1, 0, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) {
        return false;
    }
    return __get_cpuid_count(0xD, 1, &a, &b, &c, &d) && (a & (1u << 2)) != 0;
}

bool upperHalvesInUse() {
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & 0x4) != 0;
}

// 256-bit work that leaves the upper halves in use, as some library code does (no compiler
// would: it releases them itself on leaving a function of its own that used them).
void dirtyUpperHalves() {
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" : : : "xmm0");
}

}  // namespace

class TestVectorState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void releasesTheUpperHalves() {
        if (!canAskWhatIsInUse()) {
            QSKIP("the processor cannot say which vector state is in use");
        }
        // Asked before any other call: library code in between may release them itself.
        dirtyUpperHalves();
        const bool before = upperHalvesInUse();
        solvan::cpu::releaseUpperVectorState();
        const bool after = upperHalvesInUse();
        QVERIFY(before);
        QVERIFY(!after);
    }
};

QTEST_GUILESS_MAIN(TestVectorState)
#include "tst_vectorstate.moc"
