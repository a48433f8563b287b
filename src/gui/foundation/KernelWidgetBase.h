#pragma once

#include <type_traits>

#include <QTimer>
#include <QWidget>

namespace mw::gui {

/// What every KernelWidgetBase<T> shares whatever its widget class: code that holds a page
/// only as a QWidget reaches its deferred update by a cast to this class.
class KernelWidget {
public:
    KernelWidget(const KernelWidget&) = delete;
    KernelWidget& operator=(const KernelWidget&) = delete;
    virtual ~KernelWidget() = default;

    virtual void Update() = 0;
    /// Update() once on the next pass of the event loop, however often it is asked for before.
    void RequestUpdate() { m_updateTimer->start(0); }
    /// Whether an Update() asked for has yet to run.
    bool IsUpdatePending() const { return m_updateTimer->isActive(); }
    /// Drops an Update() asked for and not run yet.
    void CancelUpdate() { m_updateTimer->stop(); }

protected:
    /// `timer`: single-shot, owned by the widget, its timeout connected to Update().
    explicit KernelWidget(QTimer* timer) : m_updateTimer(timer) {}

private:
    QTimer* m_updateTimer;
};

/// A widget that refills itself in Update(); RequestUpdate() runs it once on the next pass
/// of the event loop, however often it is asked for before.
template <class T>
class KernelWidgetBase : public T, public KernelWidget {
    static_assert(std::is_base_of_v<QWidget, T>);

public:
    explicit KernelWidgetBase(QWidget* parent) : T(parent), KernelWidget(MakeUpdateTimer(this)) {}

private:
    static QTimer* MakeUpdateTimer(KernelWidgetBase* widget)
    {
        auto* timer = new QTimer(widget);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, widget, [widget] { widget->Update(); });
        return timer;
    }
};

}  // namespace mw::gui
