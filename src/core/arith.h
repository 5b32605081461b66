// Checked floating-point steps for the solar model.
//
// The run time the formulas were written for stopped at the first invalid operation; here
// every step that can leave the real numbers raises the program's failure type instead of
// carrying NaN or infinity into a caption.
#pragma once

#include "runerror.h"

#include <cmath>

namespace solvan::arith {

// a / b; b == 0 raises err::DivisionByZero, an infinite quotient err::Overflow.
inline double div(double a, double b) {
    if (b == 0.0) {
        throw RunError(err::DivisionByZero);
    }
    const double q = a / b;
    if (!std::isfinite(q)) {
        throw RunError(err::Overflow);
    }
    return q;
}

// sqrt(x); x < 0 (or NaN) raises err::InvalidCall.
inline double sqrt(double x) {
    if (!(x >= 0.0)) {
        throw RunError(err::InvalidCall);
    }
    return std::sqrt(x);
}

// Any result that is not finite: err::Overflow.
inline double finite(double x) {
    if (!std::isfinite(x)) {
        throw RunError(err::Overflow);
    }
    return x;
}

}  // namespace solvan::arith
