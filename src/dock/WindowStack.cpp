#include "dock/WindowStack.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QTimer>

#include "dock/FloatingWindow.h"

namespace mw::dock {

WindowStack& WindowStack::GetInstance()
{
    static WindowStack instance;
    return instance;
}

WindowStack::WindowStack()
{
    QCoreApplication::instance()->installEventFilter(this);
}

void WindowStack::BringToTop(QWidget& window)
{
    m_windows.removeAll(QPointer<QWidget>(&window));
    m_windows.removeAll(QPointer<QWidget>());
    if (qobject_cast<QMainWindow*>(&window)) {
        m_windows.prepend(&window);
    } else {
        m_windows.append(&window);
    }
}

void WindowStack::Raise(QWidget& window)
{
    window.raise();
    BringToTop(window);
}

QList<QWidget*> WindowStack::GetWindows() const
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : m_windows) {
        if (window) {
            windows.append(window);
        }
    }
    // A main window shown before the stack existed still lies at the bottom.
    if (QMainWindow* mainWindow = FindMainWindow(); mainWindow && !windows.contains(mainWindow)) {
        windows.prepend(mainWindow);
    }
    return windows;
}

void WindowStack::RaiseFloatingWindows()
{
    for (QWidget* window : GetWindows()) {
        if (qobject_cast<FloatingWindow*>(window) != nullptr && window->isVisible()) {
            Raise(*window);
        }
    }
}

bool WindowStack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && qobject_cast<QMainWindow*>(watched) != nullptr) {
        // Floating windows shown before their main window (a layout restored at start) would
        // lie below it: they are raised once it is mapped, which follows its show event.
        QTimer::singleShot(0, this, [this] { RaiseFloatingWindows(); });
    }
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const Qt::WindowType type = widget->windowType();
        // Menus, tool tips and the drop indicator overlay are no windows that content lands in;
        // floating windows are tool windows too, and content lands in them.
        const bool floating = qobject_cast<FloatingWindow*>(widget) != nullptr;
        if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip &&
            (type != Qt::Tool || floating) && type != Qt::SplashScreen) {
            BringToTop(*widget);
        }
    }
    return false;
}

}  // namespace mw::dock
