#pragma once

#include <QApplication>

#include <benchmark/benchmark.h>

namespace mw::bench {

/// The main of a benchmark program with widgets: the offscreen platform unless another one
/// is chosen, the application object, then the benchmarks.
inline int RunGuiBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace mw::bench
