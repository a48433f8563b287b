#include "dock/Splitter.h"

#include <algorithm>

#include <QChildEvent>

namespace mw::dock {

Splitter::Splitter(QWidget* parent) : QSplitter(parent) {}

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

void Splitter::childEvent(QChildEvent* event)
{
    if (event->removed()) {
        // The child may be half destroyed here, no widget any more: it is found by address
        // and what goes out is the pointer kept while it was whole. It goes before QSplitter
        // drops the child's handle, which comes here as well, so that nothing that the
        // handle's removal updates meets the child half gone.
        const QObject* removed = event->child();
        const auto found = std::find_if(m_children.cbegin(), m_children.cend(),
                                        [removed](const QWidget* child) { return child == removed; });
        if (found != m_children.cend()) {
            QWidget* child = *found;
            m_children.erase(found);
            Q_EMIT ChildRemoved(child);
        }
    }
    QSplitter::childEvent(event);
    if (event->added() && event->child()->isWidgetType()) {
        auto* child = static_cast<QWidget*>(event->child());
        m_children.append(child);
        Q_EMIT ChildAdded(child);
    }
}

}  // namespace mw::dock
