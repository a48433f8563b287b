/*
 * Sets up and takes down the widgets of the dock tests and feeds them synthetic mouse events.
 * Teardown ends any drag, deletes dock widgets, owned widgets and the main window in that order,
 * and only then checks that the manager is empty.
 */
#include "DockFixture.h"

#include <QApplication>
#include <QMouseEvent>

#include "dock/DockManager.h"
#include "dock/DragManager.h"

namespace mw::dock::test {

void FlushDeferredDeletes()
{
    // Plain event processing may leave deferred deletions pending, so they are sent explicitly.
    // One deletion can post further ones, hence several rounds.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void DockTest::TearDown()
{
    DragManager::GetInstance().SetState(DragManager::STATE_NONE);
    // The pointers turn null when a test has already deleted the widget, and deleting null does
    // nothing.
    for (QPointer<DockWidget>& dockWidget : m_dockWidgets) {
        delete dockWidget.data();
    }
    FlushDeferredDeletes();
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it) {
        delete it->data();
    }
    delete m_mainWindow;
    FlushDeferredDeletes();
    EXPECT_TRUE(DockManager::GetInstance().IsEmpty());
    DockManager::GetInstance().SetDockWidgetFactory({});
}

QMainWindow& DockTest::MakeMainWindow()
{
    m_mainWindow = new QMainWindow();
    m_central = new CentralDropArea(nullptr);
    // The main window takes ownership, so the drop area is deleted with it.
    m_mainWindow->setCentralWidget(m_central);
    m_mainWindow->setGeometry(50, 50, 900, 700);
    m_mainWindow->show();
    return *m_mainWindow;
}

DockWidget& DockTest::MakeDockWidget(const QString& name)
{
    auto* dockWidget = new DockWidget(name);
    dockWidget->SetWidget(new Content(name));
    m_dockWidgets.emplace_back(dockWidget);
    return *dockWidget;
}

void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(local), QPointF(widget.mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void SendMouseGlobal(QWidget& widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                     Qt::MouseButtons buttons)
{
    // The local position is computed from the widget that really receives the event.
    QWidget* target = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : &widget;
    QMouseEvent event(type, QPointF(target->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace mw::dock::test
