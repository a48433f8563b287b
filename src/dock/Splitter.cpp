#include "dock/Splitter.h"

#include <algorithm>

#include <QChildEvent>

#include "dock/Frame.h"

namespace mw::dock {

Splitter::Splitter(QWidget* parent) : Splitter(Qt::Horizontal, parent) {}

Splitter::Splitter(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this] { KeepSizes(); });
}

bool Splitter::event(QEvent* event)
{
    const bool result = QSplitter::event(event);
    // A pane whose content asks for more room gets it until the user sizes the panes.
    if (event->type() == QEvent::LayoutRequest && !m_sizesKept && isVisible()) {
        for (int i = 0; i < count(); ++i) {
            if (widget(i)->isVisible()) {
                GiveSizeHint(i);
            }
        }
    }
    return result;
}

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

void Splitter::resizeEvent(QResizeEvent* event)
{
    // Frames move between splitters without telling this one: the factors are checked
    // whenever the space is shared out again.
    UpdateStretchFactors();
    QSplitter::resizeEvent(event);
}

int Splitter::FindDocumentIndex() const
{
    const auto isDocumentFrame = [](const QWidget* widget) {
        const auto* frame = qobject_cast<const Frame*>(widget);
        return frame != nullptr && frame->IsDocumentMode();
    };
    for (int i = 0; i < count(); ++i) {
        QWidget* child = widget(i);
        if (isDocumentFrame(child)) {
            return i;
        }
        const QList<Frame*> frames = child->findChildren<Frame*>();
        if (std::any_of(frames.begin(), frames.end(), isDocumentFrame)) {
            return i;
        }
    }
    return -1;
}

void Splitter::UpdateStretchFactors()
{
    const int documents = FindDocumentIndex();
    if (documents < 0) {
        return;
    }
    for (int i = 0; i < count(); ++i) {
        const int stretch = i == documents ? 1 : 0;
        QSizePolicy policy = widget(i)->sizePolicy();
        if ((orientation() == Qt::Horizontal ? policy.horizontalStretch() : policy.verticalStretch()) != stretch) {
            setStretchFactor(i, stretch);
        }
    }
}

void Splitter::GiveSizeHint(int index)
{
    QList<int> sizes = this->sizes();
    if (index < 0 || index >= sizes.size()) {
        return;
    }
    const QSize hint = widget(index)->sizeHint();
    const int wanted = orientation() == Qt::Horizontal ? hint.width() : hint.height();
    if (sizes[index] >= wanted) {
        return;
    }
    int donor = FindDocumentIndex();
    if (donor == index) {
        return;  // the documents' area takes what is left, whatever it asks for
    }
    if (donor < 0) {
        donor = -1;
        for (int i = 0; i < sizes.size(); ++i) {
            if (i != index && (donor < 0 || sizes[i] > sizes[donor])) {
                donor = i;
            }
        }
    }
    if (donor < 0) {
        return;
    }
    // The donor keeps at least its minimum size.
    const QSize minimum = widget(donor)->minimumSizeHint();
    const int spare = sizes[donor] - (orientation() == Qt::Horizontal ? minimum.width() : minimum.height());
    const int moved = std::clamp(wanted - sizes[index], 0, std::max(spare, 0));
    sizes[donor] -= moved;
    sizes[index] += moved;
    setSizes(sizes);
}

}  // namespace mw::dock
