#pragma once
// The main of the benchmarks that need the program's widgets: an offscreen
// application unless a platform is named, and a data folder of its own.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

inline int RunAppBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("ZENDREL_DATA_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
