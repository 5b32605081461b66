// Small helpers shared by the calculation tests.
#pragma once

#include "core/runerror.h"

#include <QTest>

#include <cmath>

// Compares two numbers within an absolute tolerance and prints both on failure.
#define SOLVAN_COMPARE_NEAR(actual, expected, tolerance)                \
    do {                                                                \
        const double a_ = (actual);                                     \
        const double e_ = (expected);                                   \
        QVERIFY2(std::fabs(a_ - e_) <= (tolerance),                     \
                 qPrintable(QStringLiteral("%1 = %2, expected %3 ± %4") \
                                .arg(QLatin1StringView(#actual))        \
                                .arg(a_, 0, 'g', 12)                    \
                                .arg(e_, 0, 'g', 12)                    \
                                .arg(double(tolerance))));              \
    } while (false)

// Evaluates an expression that must raise the run-time error `expectedNumber`.
#define SOLVAN_EXPECT_RUNERROR(expression, expectedNumber) \
    do {                                                   \
        int number_ = 0;                                   \
        try {                                              \
            static_cast<void>(expression);                 \
        } catch (const solvan::RunError& e) {              \
            number_ = e.number();                          \
        }                                                  \
        QCOMPARE(number_, (expectedNumber));               \
    } while (false)
