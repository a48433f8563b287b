#pragma once

#include <memory>

#include <QApplication>
#include <QLocale>

#include <benchmark/benchmark.h>

#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "presentation/RegisterClasses.h"

namespace mw::bench {

/// The main of a benchmark program that works in the main window of a new document:
/// offscreen, US English numbers, the persistent classes registered. With `commands` the
/// window is the program's own, with its ribbon and commands (no start-up dialog, no update
/// check, no questions).
inline int RunWindowBenchmarks(int argc, char** argv, bool commands = false)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    presentation::RegisterClasses();
    gui::RegisterMetaTypes();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    gui::StartOptions options;
    options.noDialog = true;
    options.noUpdate = true;
    options.noConfirm = true;
    const std::unique_ptr<gui::MainWindow> window =
        commands ? std::make_unique<gui::MainWindow>(options) : std::make_unique<gui::MainWindow>();
    window->SetDocument(std::make_unique<gui::Document>(QString()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace mw::bench
