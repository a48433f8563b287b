#pragma once

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QList>
#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include "dock/DockWidget.h"
#include "domain/tasks/Task.h"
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

/// A pixel of the view's scene widget where an item of the task is the topmost item.
inline QPoint PixelOnTask(GraphicalView& view, const domain::Task& task)
{
    SceneWidget& widget = view.GetSceneWidget();
    for (QGraphicsItem* item : view.GetScene().items()) {
        if (view.FindObjectOfItem(item) != &task) {
            continue;
        }
        const QRect pixels = widget.MapFromScene(item->sceneBoundingRect()).boundingRect() & widget.rect();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QList<QGraphicsItem*> under = view.GetScene().items(
                    widget.MapToScene(QPoint(x, y)), Qt::IntersectsItemShape, Qt::DescendingOrder);
                if (!under.isEmpty() && view.FindObjectOfItem(under.front()) == &task) {
                    return {x, y};
                }
            }
        }
    }
    ADD_FAILURE() << "no pixel on " << task.GetName();
    return {};
}

}  // namespace mw::gui::test
