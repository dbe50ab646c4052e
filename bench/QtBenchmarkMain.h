#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>

/// The `main` of a benchmark whose work needs a Qt application object (event loops, timers, processes).
inline int runQtBenchmarks(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
