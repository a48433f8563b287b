#pragma once

#include <type_traits>

#include <QTimer>
#include <QWidget>

namespace mw::gui {

/// A widget that refills itself in Update(); RequestUpdate() runs it once on the next pass
/// of the event loop, however often it is asked for before.
template <class T>
class KernelWidgetBase : public T {
    static_assert(std::is_base_of_v<QWidget, T>);

public:
    explicit KernelWidgetBase(QWidget* parent) : T(parent), m_updateTimer(new QTimer(this))
    {
        m_updateTimer->setSingleShot(true);
        QObject::connect(m_updateTimer, &QTimer::timeout, this, [this] { Update(); });
    }

    virtual void Update() = 0;
    void RequestUpdate() { m_updateTimer->start(0); }

private:
    QTimer* m_updateTimer;
};

}  // namespace mw::gui
