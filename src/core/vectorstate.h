#pragma once

namespace solvan::cpu {

// Marks the upper halves of the vector registers as unused (VZEROUPPER) on a processor
// with AVX; does nothing elsewhere.
//
// Some library code leaves them in use when it returns: Qt's string hash on processors with
// VAES, met at every QHash<QString, …> lookup, is one. Until they are released, every
// SSE instruction of the code compiled for the x86-64 baseline (all of ours) carries a
// dependency on those halves, and the arithmetic runs several times slower (the
// self-consumption estimate: 1.2 ms instead of 0.24 ms). The calculations call this on entry,
// which costs a cycle.
void releaseUpperVectorState();

}  // namespace solvan::cpu
