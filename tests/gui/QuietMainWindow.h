#pragma once

#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"

namespace mw::gui::test {

/// The program's main window without the start-up dialog, the update check and the
/// questions before closing, as the window tests need it.
inline std::unique_ptr<MainWindow> MakeQuietMainWindow()
{
    StartOptions options;
    options.noDialog = true;
    options.noUpdate = true;
    options.noConfirm = true;
    return std::make_unique<MainWindow>(options);
}

/// Closes a window of MakeQuietMainWindow as a test ends: no current view, the window and
/// what it deleted later gone, and the contexts of its document and views removed.
inline void CloseQuietMainWindow(std::unique_ptr<MainWindow>& window)
{
    window->SetCurrentView(nullptr);
    window.reset();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    for (const char* name : {"Document", "Object", "View", "Grid", "DocumentView", "GraphicalView"}) {
        ContextManager::Instance().RemoveContext(QString::fromUtf8(name));
    }
}

}  // namespace mw::gui::test
