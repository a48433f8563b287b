#pragma once

#include <QApplication>

#include "dock/DockWidget.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/shell/MainWindow.h"
#include "gui/views/DocumentViewManager.h"
#include "gui/views/SceneWidget.h"

namespace mw::gui::test {

/// The graphical view of the kind, opened through the window's Views command, in front and
/// fitted to its contents; null when none opened or it is not a V.
template <class V = GraphicalView>
V* OpenFittedView(MainWindow& window, const ClassIdType& kind)
{
    dock::DockWidget* pane = window.NewView(kind);
    auto* view = pane != nullptr ? dynamic_cast<V*>(pane->GetWidget()) : nullptr;
    if (view != nullptr) {
        window.GetDocumentViewManager()->SetActiveView(view);
        QApplication::processEvents();
        view->GetSceneWidget().SetViewRect(view->GetContentsRect());
        QApplication::processEvents();
    }
    return view;
}

}  // namespace mw::gui::test
