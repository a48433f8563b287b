#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace mw::dock {

/// The program's own record of its top-level windows in stacking order, bottom first: the main
/// window at the bottom, the others in the order they were last shown, raised or activated.
/// It stands in for asking the window system, which X11 and Wayland do not answer portably.
class WindowStack : public QObject {
public:
    static WindowStack& GetInstance();

    /// Puts `window` on top (the main window stays at the bottom).
    void BringToTop(QWidget& window);
    /// Raises `window` and records it; the dock code raises windows only through here.
    void Raise(QWidget& window);
    /// The live windows, bottom first.
    QList<QWidget*> GetWindows() const;
    /// Raises the visible floating windows in their order, over the main window.
    void RaiseFloatingWindows();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowStack();

    QList<QPointer<QWidget>> m_windows;
};

}  // namespace mw::dock
