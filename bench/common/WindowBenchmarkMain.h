#pragma once

#include <memory>

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/shell/MainWindow.h"
#include "presentation/RegisterClasses.h"

namespace mw::bench {

/// The main of a benchmark program that works in the main window of a new document:
/// offscreen, US English numbers, the persistent classes registered.
inline int RunWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    presentation::RegisterClasses();
    gui::RegisterMetaTypes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    gui::MainWindow window;
    window.SetDocument(std::make_unique<gui::Document>(QString()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace mw::bench
