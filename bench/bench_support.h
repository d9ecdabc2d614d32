#pragma once

#include "store/store_result.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

// What the store benchmarks share: stopping on a failure, timing, medians, and clearing the processor caches.

// Stops the benchmark (named by its program) with what failed.
[[noreturn]] inline void die(const char* what, const QString& detail) {
    std::fprintf(stderr, "%s: %s: %s\n", qPrintable(QCoreApplication::applicationName()), what, qPrintable(detail));
    std::exit(1);
}

inline void require(const StoreStatus& status, const char* what) {
    if (!status.ok())
        die(what, status.error().message);
}

template <typename T> T require(const StoreResult<T>& result, const char* what) {
    if (!result.ok())
        die(what, result.error().message);
    return result.value();
}

inline double medianMs(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

inline double elapsedMs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Reads through 64 MB, more than any processor cache holds, so that what the next timed run touches comes from
// memory. Without it a 3 MB file (10,000 records) stays in the cache from one run to the next and a 30 MB one does
// not, and the step from 10,000 to 100,000 records would measure the cache rather than the work.
inline void evictCaches() {
    static std::vector<quint64> scratch(64 * 1024 * 1024 / sizeof(quint64), 1);
    static volatile quint64 evictionSum = 0; // keeps the reads from being optimised away
    quint64 sum = 0;
    for (std::size_t i = 0; i < scratch.size(); i += 8)
        sum += scratch[i];
    evictionSum = evictionSum + sum;
}
