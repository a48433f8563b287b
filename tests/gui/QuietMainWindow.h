#pragma once

#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "gui/document/Document.h"
#include "gui/foundation/Transaction.h"
#include "gui/properties/PropertyWidget.h"
#include "gui/schedule/ObjectGridView.h"
#include "gui/services/ContextManager.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/StartOptions.h"
#include "gui/shell/ViewFactories.h"
#include "gui/views/DocumentViewManager.h"
#include "serialization/StateManager.h"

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

/// Runs `action` in one plain transaction of the window's document, committed as "test".
template <class F>
void InDocumentTransaction(MainWindow& window, F&& action)
{
    Transaction transaction(window.GetDocument()->GetStateManager().GetTransactionManager(), TransactionFlags::None);
    action();
    transaction.Commit(QStringLiteral("test"));
}

/// The window's grid of the kind (a class's sheet, the Gantt view), opened or brought to the
/// front, with the window active again as the user comes back to it.
inline ObjectGridView& OpenGridView(MainWindow& window, const ViewIdType& kind)
{
    dock::DockWidget* pane = window.NewView(kind);
    EXPECT_NE(pane, nullptr);
    auto* view = pane != nullptr ? dynamic_cast<ObjectGridView*>(pane->GetWidget()) : nullptr;
    EXPECT_NE(view, nullptr);
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    return *view;
}

/// The value the Properties pane shows for the property path; empty without its row.
inline QString PropertiesPaneText(const QString& path)
{
    auto& properties = dynamic_cast<PropertyWidget&>(
        *dock::DockManager::GetInstance().FindDockWidget(QStringLiteral("propertyPane"))->GetWidget());
    QTreeWidget& tree = *properties.findChild<QTreeWidget*>();
    for (QTreeWidgetItemIterator it(&tree); *it != nullptr; ++it) {
        if ((*it)->data(0, Qt::UserRole + 1).toString() == path) {
            return (*it)->data(1, Qt::DisplayRole).toString();
        }
    }
    return QString();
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
