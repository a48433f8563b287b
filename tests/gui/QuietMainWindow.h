#pragma once

#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include "dock/DockWidget.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "gui/shell/ViewFactories.h"
#include "gui/views/DocumentViewManager.h"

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

/// Opens a view of the kind, made as V(manager, kind), through the window's generic view
/// factory and makes it the active document view; null when none opened.
template <class V>
V* OpenActiveView(MainWindow& window, const ViewIdType& kind)
{
    SetGenericViewFactory(kind, [kind](DocumentViewManager& manager) -> DocumentView* { return new V(manager, kind); });
    dock::DockWidget* dockWidget = window.NewView(kind);
    SetGenericViewFactory(kind, {});
    V* view = dockWidget != nullptr ? dynamic_cast<V*>(dockWidget->GetWidget()) : nullptr;
    if (view != nullptr) {
        window.GetDocumentViewManager()->SetActiveView(view);
    }
    return view;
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
