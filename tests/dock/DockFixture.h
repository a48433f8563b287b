#pragma once

#include <memory>
#include <vector>

#include <QCloseEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <gtest/gtest.h>

#include "dock/CentralDropArea.h"
#include "dock/DockWidget.h"

namespace mw::dock::test {

/// Content that may refuse to close.
class Content : public QLabel {
public:
    explicit Content(const QString& title) : QLabel(title) { setWindowTitle(title); }
    bool refuseClose = false;
    int closeRequests = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closeRequests;
        if (refuseClose) {
            event->ignore();
        } else {
            event->accept();
        }
    }
};

/// Owns what a test makes and checks that the dock manager is empty afterwards.
class DockTest : public ::testing::Test {
protected:
    void TearDown() override;

    /// A shown main window of 900 x 700 with a central drop area as its central widget.
    QMainWindow& MakeMainWindow();
    /// A dock widget whose content is a label titled `name`.
    DockWidget& MakeDockWidget(const QString& name);
    Content& GetContent(DockWidget& dockWidget) { return *static_cast<Content*>(dockWidget.GetWidget()); }
    /// Keeps `widget` for deletion at the end of the test.
    template <class T>
    T& Own(T* widget)
    {
        m_owned.emplace_back(widget);
        return *widget;
    }

    QMainWindow* m_mainWindow = nullptr;
    CentralDropArea* m_central = nullptr;

private:
    std::vector<QPointer<DockWidget>> m_dockWidgets;
    std::vector<QPointer<QWidget>> m_owned;
};

/// Runs the deletions that were deferred with deleteLater.
void FlushDeferredDeletes();

/// Sends a mouse event to `widget` at `local`, with the matching global position.
void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
               Qt::MouseButtons buttons);
/// The same at a global position; the event goes to the mouse grabber when there is one.
void SendMouseGlobal(QWidget& widget, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                     Qt::MouseButtons buttons);

}  // namespace mw::dock::test
