/*
 * Maintains a tree of splitters with frames and placeholders as leaves, and splits, drops into,
 * saves and restores it. The splitters report added and removed children to WidgetAdded and
 * WidgetRemoved, which keep the set of frames in step with the tree, so the code that moves
 * widgets seldom touches the set itself. A tree taken from another window has its splitters
 * reconnected to this area before it is inserted. Drop acts on the position and target held by the
 * overlay, so UpdateDropIndicator has to run before it.
 */
#include "dock/DropArea.h"

#include <algorithm>

#include <QLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/DropIndicatorOverlay.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/Splitter.h"
#include "utils/Exception.h"

namespace mw::dock {

namespace {

/// The nearest splitter among the ancestors of `widget`.
template <class SplitterType>
SplitterType* FindParentSplitter(const QWidget& widget)
{
    for (QWidget* parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* splitter = qobject_cast<SplitterType*>(parent)) {
            return splitter;
        }
    }
    return nullptr;
}

/// The child of `splitter` that holds `widget` (the widget itself when it is a direct child).
QWidget* ChildOf(QSplitter& splitter, QWidget& widget)
{
    QWidget* child = &widget;
    // Ends with null when the widget is not below the splitter, as the walk then runs past the
    // top-level widget.
    while (child && child->parentWidget() != &splitter) {
        child = child->parentWidget();
    }
    return child;
}

QList<Frame*> FindFramesBelow(const QObject& object)
{
    return object.findChildren<Frame*>();
}

}  // namespace

DropArea::DropArea(Qt::Orientation rootOrientation, QWidget* parent) : QWidget(parent)
{
    m_root = MakeSplitter(rootOrientation);
    auto* layout = new QVBoxLayout(this);
    // The margin is as wide as a splitter handle, so the outer edge matches the gaps between
    // frames.
    const int margin = style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    layout->addWidget(m_root);
    m_overlay = new DropIndicatorOverlay(this);
    DockManager::GetInstance().DropAreaCreated(*this);
}

DropArea::~DropArea()
{
    DockManager::GetInstance().DropAreaDestroyed(*this);
    // The tree dies with the widget; its splitters must no longer call into this half-destroyed area.
    const QList<Splitter*> splitters = findChildren<Splitter*>();
    for (Splitter* splitter : splitters) {
        QObject::disconnect(splitter, nullptr, this, nullptr);
    }
}

// The signals are connected while the splitter is still empty, so no child goes unreported. The
// slots are virtual, so overrides in derived classes receive them too. The caller has to insert
// the result somewhere, as it has no parent yet.
Splitter* DropArea::MakeSplitter(Qt::Orientation orientation)
{
    auto* splitter = new Splitter(orientation, nullptr);
    connect(splitter, &Splitter::ChildAdded, this, &DropArea::WidgetAdded);
    connect(splitter, &Splitter::ChildRemoved, this, &DropArea::WidgetRemoved);
    return splitter;
}

void DropArea::SetRoot(Splitter* splitter)
{
    if (m_root) {
        // replaceWidget returns the old layout item, which is ours to delete. The old root itself
        // stays alive: Clear deletes it afterwards, and WrapInSplitter moves it into the new root.
        delete layout()->replaceWidget(m_root, splitter, Qt::FindChildrenRecursively);
    } else {
        layout()->addWidget(splitter);
    }
    m_root = splitter;
    // A layout shows a new child only from the event loop; the tree must be visible at once.
    splitter->show();
}

void DropArea::Clear(bool /*keepEmpty*/)
{
    Splitter* oldRoot = m_root;
    SetRoot(MakeSplitter(Qt::Horizontal));
    delete oldRoot;
    // Emptied last, because a removal reported while the old tree dies may still look its frames
    // up, and FrameRemoved asserts that they are present.
    m_frames.clear();
}

void DropArea::WidgetAdded(QWidget* widget)
{
    if (qobject_cast<Splitter*>(widget)) {
        for (Frame* frame : FindFramesBelow(*widget)) {
            // Frames can be known already: when WrapInSplitter puts the old root into a new one,
            // its frames never left the set, and FrameAdded would assert on them.
            if (!m_frames.contains(frame)) {
                FrameAdded(frame);
            }
            // A tree that moves in whole changes no frame's parent, only its placement.
            frame->UpdateActions();
        }
    } else if (auto* frame = qobject_cast<Frame*>(widget)) {
        FrameAdded(frame);
    }
    UpdateTitleBars();
}

void DropArea::WidgetRemoved(QWidget* widget)
{
    // `widget` may be half destroyed, no widget any more: it is looked up by address only,
    // and only as the object it still is.
    const QObject* removed = widget;
    const auto found = std::find_if(m_frames.cbegin(), m_frames.cend(),
                                    [removed](const Frame* frame) { return frame == removed; });
    if (found != m_frames.cend()) {
        FrameRemoved(*found);
    }
    // A removed splitter takes along every frame below it. The search leaves out the object
    // itself, so a removed frame is not handled twice.
    for (Frame* below : FindFramesBelow(*removed)) {
        FrameRemoved(below);
    }
    UpdateTitleBars();
}

void DropArea::FrameAdded(Frame* frame)
{
    // The set must mirror the tree exactly, so adding a frame twice asserts here, just as removing
    // an unknown one does in FrameRemoved.
    ASSERT(m_frames.find(frame) == m_frames.end());
    m_frames.insert(frame);
}

void DropArea::FrameRemoved(Frame* frame)
{
    ASSERT(m_frames.find(frame) != m_frames.end());
    m_frames.remove(frame);
}

void DropArea::UpdateTitleBars()
{
    // A lone frame needs no title bar. When a second one arrives both get theirs, and they lose
    // them again when one leaves.
    bool visible = m_frames.size() > 1;
#ifndef Q_OS_WIN
    // No caption press reaches the program here, so a floating frame keeps its title bar as
    // the handle by which its window is dragged.
    visible = visible || qobject_cast<FloatingWindow*>(this) != nullptr;
#endif
    for (Frame* frame : std::as_const(m_frames)) {
        frame->SetTitleBarVisible(visible);
    }
}

bool DropArea::ContainsFrame(const Frame& frame) const
{
    return frame.GetDropArea() == this && FindParentSplitter<Splitter>(frame) != nullptr;
}

QWidget* DropArea::TakeWidget()
{
    if (!m_root) {
        return nullptr;
    }
    QWidget* root = m_root;
    m_root = nullptr;
    // Cleared by hand because the root's parent is the area and not a splitter, so no signal
    // reports its departure. The splitters stay connected to this area until AdoptSplitters
    // reconnects them.
    m_frames.clear();
    return root;
}

void DropArea::Split(QWidget& widget, Qt::DockWidgetArea area, QWidget* relativeTo)
{
    // Any other value, such as a combination of areas, would match neither side below and keep the
    // loop wrapping forever.
    if (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea && area != Qt::TopDockWidgetArea &&
        area != Qt::BottomDockWidgetArea) {
        return;
    }
    // Runs at most twice. If the splitter's orientation does not suit the area, the reference is
    // wrapped in a crosswise splitter and the next pass finds that one. With A and B in a
    // horizontal root, putting C below B wraps B at index 1 in a vertical splitter; there B has
    // index 0 and C goes in at 1.
    for (;;) {
        QSplitter* splitter = relativeTo ? FindParentSplitter<QSplitter>(*relativeTo) : m_root;
        ASSERT(splitter);
        QWidget* reference = relativeTo ? ChildOf(*splitter, *relativeTo) : nullptr;
        const int index = reference ? splitter->indexOf(reference) : -1;
        const bool horizontal = splitter->orientation() == Qt::Horizontal;
        const Qt::DockWidgetArea after = horizontal ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea;
        const Qt::DockWidgetArea before = horizontal ? Qt::LeftDockWidgetArea : Qt::TopDockWidgetArea;
        if (area == after) {
            splitter->insertWidget(reference ? index + 1 : splitter->count(), &widget);
            break;
        }
        if (area == before) {
            splitter->insertWidget(reference ? index : 0, &widget);
            break;
        }
        WrapInSplitter(reference, horizontal ? Qt::Vertical : Qt::Horizontal);
    }
    widget.show();
}

void DropArea::Split(DockWidget& dockWidget, Qt::DockWidgetArea area, QWidget* relativeTo)
{
    // The whole frame moves, including any other dock widgets tabbed in it.
    Split(dockWidget.GetOrCreateFrame(), area, relativeTo);
}

void DropArea::Split(FloatingWindow& window, Qt::DockWidgetArea area, QWidget* relativeTo)
{
    if (QWidget* content = TakeContent(window)) {
        Split(*content, area, relativeTo);
    }
}

void DropArea::WrapInSplitter(QWidget* widget, Qt::Orientation orientation)
{
    Splitter* wrapper = MakeSplitter(orientation);
    if (widget) {
        auto* parent = qobject_cast<QSplitter*>(widget->parentWidget());
        ASSERT(parent);
        const int index = parent->indexOf(widget);
        // Read before the widget leaves, because its removal redistributes the space. The wrapper
        // takes the same index, so the list still fits: with sizes 200 and 300, wrapping the
        // second child gives the wrapper 300.
        const QList<int> sizes = parent->sizes();
        wrapper->addWidget(widget);
        parent->insertWidget(index, wrapper);
        parent->setSizes(sizes);
        wrapper->show();
    } else {
        Splitter* oldRoot = m_root;
        // The swap has to come first, since replaceWidget must still find the old root in the
        // layout. Only then may the wrapper become its parent.
        SetRoot(wrapper);
        if (oldRoot) {
            wrapper->addWidget(oldRoot);
        }
    }
}

void DropArea::ReplaceWithPlaceholder(Frame& frame)
{
    auto* splitter = FindParentSplitter<Splitter>(frame);
    if (!splitter) {
        return;
    }
    // Keeps one placeholder per name. The old one goes before the index is taken below, as it may
    // sit in the same splitter and shift the positions.
    delete DockManager::GetInstance().FindPlaceholder(frame.objectName());
    auto* placeholder = new Placeholder(frame.objectName());
    splitter->replaceWidget(splitter->indexOf(ChildOf(*splitter, frame)), placeholder);
    // Hidden, it holds the slot without taking any room.
    placeholder->hide();
}

void DropArea::ReplaceWithFrame(Placeholder& placeholder, Frame& frame)
{
    auto* splitter = FindParentSplitter<Splitter>(placeholder);
    ASSERT(splitter);
    const int index = splitter->indexOf(&placeholder);
    if (frame.parentWidget() == splitter) {
        // replaceWidget refuses a widget that is already in the splitter: move it instead.
        splitter->insertWidget(index, &frame);
    } else {
        splitter->replaceWidget(index, &frame);
    }
    // The frame may take over the hidden state of the placeholder it replaces, so it is shown
    // explicitly. The reference to the placeholder is dead after the delete.
    frame.show();
    delete &placeholder;
}

void DropArea::ShowOverlay(bool show)
{
    m_overlay->setVisible(show);
}

void DropArea::UpdateDropIndicator(QWidget& dragged, const QPoint& globalPos)
{
    Frame* target = nullptr;
    // A single frame is the target wherever the cursor is, even over the margin. With several
    // frames the target stays null when the cursor is over none of them, for instance on a
    // splitter handle.
    if (HasSingleFrame()) {
        target = *m_frames.begin();
    } else {
        for (Frame* frame : std::as_const(m_frames)) {
            if (frame->rect().contains(frame->mapFromGlobal(globalPos))) {
                target = frame;
                break;
            }
        }
    }
    m_overlay->UpdateDropPosition(dragged, target, globalPos);
}

QWidget* DropArea::TakeContent(FloatingWindow& window)
{
    // A lone frame moves without the splitter around it, which avoids needless nesting. It stays
    // in the window's tree until the caller inserts it elsewhere. A larger tree is detached at
    // once and adopted before insertion.
    if (window.HasSingleFrame()) {
        return *window.GetFrames().begin();
    }
    QWidget* tree = window.TakeWidget();
    if (tree) {
        AdoptSplitters(*tree);
    }
    return tree;
}

void DropArea::AdoptSplitters(QWidget& tree)
{
    // findChildren leaves out the tree's own top splitter, so it is added separately.
    QList<Splitter*> splitters = tree.findChildren<Splitter*>();
    if (auto* splitter = qobject_cast<Splitter*>(&tree)) {
        splitters.prepend(splitter);
    }
    for (Splitter* splitter : splitters) {
        // The null receiver cuts all connections of the signal. Otherwise the area that gave the
        // tree away would go on hearing of changes in it and keep frames that are no longer its
        // own.
        QObject::disconnect(splitter, &Splitter::ChildAdded, nullptr, nullptr);
        QObject::disconnect(splitter, &Splitter::ChildRemoved, nullptr, nullptr);
        connect(splitter, &Splitter::ChildAdded, this, &DropArea::WidgetAdded);
        connect(splitter, &Splitter::ChildRemoved, this, &DropArea::WidgetRemoved);
    }
}

void DropArea::Drop(FloatingWindow& window)
{
    const DropPosition position = m_overlay->GetDropPosition();
    Frame* target = m_overlay->GetTargetFrame();
    if (position == DROP_NONE) {
        return;
    }
    if (position == DROP_FRAME_TAB) {
        if (!target) {
            return;
        }
        // A copy, because emptying a frame can change the window's own set during the loop.
        const QSet<Frame*> frames = window.GetFrames();
        for (Frame* source : frames) {
            // Guarded, as the frame may be deleted once its last dock widget has left.
            QPointer<Frame> frame = source;
            // Remembered before the move, since adding tabs to the target may change which one is
            // current.
            DockWidget* current = frame->GetDockWidgetCount() > 0 ? frame->GetCurrentDockWidget() : nullptr;
            while (frame && frame->GetDockWidgetCount() > 0) {
                // Relies on each move taking the dock widget out of its old frame, so that index 0
                // names the next one. Tabs A, B and C thus move in that order.
                target->AddDockWidget(*frame->GetDockWidget(0), -1);
            }
            if (current) {
                target->SetCurrentDockWidget(*current);
            }
        }
        return;
    }
    QWidget* content = TakeContent(window);
    if (!content) {
        return;
    }
    switch (position) {
    case DROP_AREA_LEFT:
    case DROP_AREA_RIGHT:
        if (m_root->orientation() != Qt::Horizontal) {
            WrapInSplitter(nullptr, Qt::Horizontal);
        }
        m_root->insertWidget(position == DROP_AREA_LEFT ? 0 : m_root->count(), content);
        content->show();
        break;
    case DROP_AREA_TOP:
    case DROP_AREA_BOTTOM:
        // A drop at the area's edge spans the whole area. If the root runs the other way it is
        // first wrapped whole: for a drop at the top of a horizontal root, a vertical root takes
        // its place and the content goes in at 0, above everything else.
        if (m_root->orientation() == Qt::Horizontal) {
            WrapInSplitter(nullptr, Qt::Vertical);
        }
        m_root->insertWidget(position == DROP_AREA_TOP ? 0 : m_root->count(), content);
        content->show();
        break;
    case DROP_FRAME_LEFT:
        // Without a target, Split puts the content at the edge of the root instead.
        Split(*content, Qt::LeftDockWidgetArea, target);
        break;
    case DROP_FRAME_RIGHT:
        Split(*content, Qt::RightDockWidgetArea, target);
        break;
    case DROP_FRAME_TOP:
        Split(*content, Qt::TopDockWidgetArea, target);
        break;
    case DROP_FRAME_BOTTOM:
        Split(*content, Qt::BottomDockWidgetArea, target);
        break;
    default:
        break;
    }
}

void DropArea::SaveState(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("DropArea"));
    // A std::function, because the lambda calls itself for nested splitters and needs a name to do
    // so.
    const std::function<void(const QSplitter&)> saveSplitter = [&](const QSplitter& splitter) {
        writer.writeStartElement(QStringLiteral("Splitter"));
        writer.writeAttribute(QStringLiteral("orientation"), QString::number(splitter.orientation()));
        const QList<int> sizes = splitter.sizes();
        QStringList kept;
        for (int i = 0; i < sizes.size(); ++i) {
            // Placeholders are left out of the sizes, since not every one of them is written
            // below. RestoreSplitter puts a 0 back for each one it reads.
            if (!qobject_cast<Placeholder*>(splitter.widget(i))) {
                kept.append(QString::number(sizes.at(i)));
            }
        }
        writer.writeAttribute(QStringLiteral("sizes"), kept.join(QLatin1Char(',')));
        for (int i = 0; i < splitter.count(); ++i) {
            QWidget* child = splitter.widget(i);
            if (auto* inner = qobject_cast<Splitter*>(child)) {
                saveSplitter(*inner);
            } else if (auto* frame = qobject_cast<Frame*>(child)) {
                frame->SaveState(writer);
            } else if (auto* placeholder = qobject_cast<Placeholder*>(child);
                       placeholder && DockManager::GetInstance().IsDockedPlaceOfFloatingWidget(placeholder->objectName())) {
                // The slot a floating pane docks back into outlives a restart.
                writer.writeEmptyElement(QStringLiteral("Placeholder"));
                writer.writeAttribute(QStringLiteral("id"), placeholder->objectName());
            }
        }
        writer.writeEndElement();
    };
    // There is no root after TakeWidget; the element is then written empty.
    if (m_root) {
        saveSplitter(*m_root);
    }
    writer.writeEndElement();
}

void DropArea::RestoreState(QXmlStreamReader& reader)
{
    Clear(true);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Splitter")) {
            // The outermost splitter is read into the root that Clear has just made, so only
            // nested ones are created anew.
            RestoreSplitter(*m_root, reader);
        } else {
            reader.skipCurrentElement();
        }
    }
}

namespace {

/// Only the two orientations that QSplitter knows; anything else reads as horizontal.
Qt::Orientation ReadOrientation(const QXmlStreamReader& reader)
{
    return reader.attributes().value(QLatin1String("orientation")).toInt() == Qt::Vertical ? Qt::Vertical
                                                                                              : Qt::Horizontal;
}

}  // namespace

void DropArea::RestoreSplitter(Splitter& splitter, QXmlStreamReader& reader)
{
    splitter.setOrientation(ReadOrientation(reader));
    QList<int> sizes;
    const QString sizesText = reader.attributes().value(QLatin1String("sizes")).toString();
    for (const QString& part : sizesText.split(QLatin1Char(','))) {
        sizes.append(part.toInt());
    }
    // Each branch has to leave the reader at the end of its element, or the loop would take that
    // element's children for children of this splitter.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Splitter")) {
            Splitter* child = MakeSplitter(ReadOrientation(reader));
            // Inserted while still empty, so it brings no frames along. Those read later are
            // reported one by one through its own signals and registered once.
            splitter.addWidget(child);
            RestoreSplitter(*child, reader);
        } else if (reader.name() == QLatin1String("Frame")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            auto* frame = new Frame(attributes.value(QLatin1String("id")).toString(),
                                    attributes.value(QLatin1String("documentMode")).toInt() != 0, nullptr);
            splitter.addWidget(frame);
            frame->RestoreState(reader);
        } else if (reader.name() == QLatin1String("Placeholder")) {
            const QString id = reader.attributes().value(QLatin1String("id")).toString();
            // The same name may still have a placeholder elsewhere, and a name keeps only one.
            delete DockManager::GetInstance().FindPlaceholder(id);
            auto* placeholder = new Placeholder(id);
            // The sizes leave placeholders out.
            sizes.insert(std::min<qsizetype>(splitter.count(), sizes.size()), 0);
            splitter.addWidget(placeholder);
            placeholder->hide();
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
    }
    // Applied only once all children exist, because setSizes assigns the values by index.
    splitter.setSizes(sizes);
    splitter.KeepSizes();
}

}  // namespace mw::dock
