#include "dock/Splitter.h"

#include <QChildEvent>

namespace mw::dock {

Splitter::Splitter(QWidget* parent) : QSplitter(parent) {}

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

void Splitter::childEvent(QChildEvent* event)
{
    QSplitter::childEvent(event);
    if (event->added()) {
        if (event->child()->isWidgetType()) {
            auto* child = static_cast<QWidget*>(event->child());
            m_children.append(child);
            Q_EMIT ChildAdded(child);
        }
    } else if (event->removed()) {
        // The child may be half destroyed here; it is compared by address only.
        auto* child = static_cast<QWidget*>(event->child());
        if (m_children.removeOne(child)) {
            Q_EMIT ChildRemoved(child);
        }
    }
}

}  // namespace mw::dock
