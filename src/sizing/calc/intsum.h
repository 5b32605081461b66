// Sums of the 16- and 32-bit integer figures of the plant.
//
// The totals are added left to right in the type of their operands, and a partial sum that
// leaves the range of that type is an overflow (run-time error 6), even when a later term
// would bring it back.
#pragma once

#include "core/runerror.h"

#include <cstdint>
#include <limits>

namespace solvan::calc {

template <typename Int>
Int checkedAdd(Int a, Int b) {
    const auto sum = static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b);
    if (sum < std::numeric_limits<Int>::min() || sum > std::numeric_limits<Int>::max()) {
        throw RunError(err::Overflow);
    }
    return static_cast<Int>(sum);
}

// Total of the three phases L1, L2, L3 (elements 0 to 2; element 3 is never part of it).
template <typename Array>
auto phaseTotal(const Array& perPhase) {
    return checkedAdd(checkedAdd(perPhase[0], perPhase[1]), perPhase[2]);
}

}  // namespace solvan::calc
