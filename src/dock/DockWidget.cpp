/*
 * Moves a content widget between floating, docked, pinned and closed. The placement is not stored
 * but read from the Frame found among the parents; closing leaves the dock widget without one.
 * SavePosition notes the frame name, tab index and floating geometry before a move, and Float and
 * Dock use the notes to find the way back through a live frame, a placeholder or a new frame.
 * m_floating tells which of the two places was noted last, and showEvent uses it to reopen a
 * closed dock widget. The toggle action works through show and close, so it takes the same path as
 * direct calls.
 */
#include "dock/DockWidget.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "dock/CentralDropArea.h"
#include "dock/DockManager.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/Placeholder.h"
#include "dock/Splitter.h"
#include "utils/Exception.h"

namespace mw::dock {

DockWidget::DockWidget(const QString& name)
{
    setObjectName(name);
    setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_toggleAction = new QAction(windowIcon(), windowTitle(), this);
    m_toggleAction->setCheckable(true);
    m_toggleAction->setChecked(true);
    // The triggered signal comes from activating the action, not from setChecked. The setChecked
    // calls in the event handlers below can therefore update the mark without starting another
    // show or close.
    connect(m_toggleAction, &QAction::triggered, this, [this](bool checked) {
        if (checked) {
            show();
        } else {
            close();
        }
    });
    connect(this, &QWidget::windowTitleChanged, m_toggleAction, &QAction::setText);
    connect(this, &QWidget::windowIconChanged, m_toggleAction, &QAction::setIcon);
    // Registration uses the object name as key, so it has to follow setObjectName.
    DockManager::GetInstance().DockWidgetCreated(*this);
}

DockWidget::~DockWidget()
{
    // The frame drops its tab while this object is still a complete DockWidget; later, in the base
    // destructors, it would be a plain QWidget.
    if (Frame* frame = GetFrame()) {
        frame->RemoveDockWidget(*this);
    }
    DockManager::GetInstance().DockWidgetDestroyed(*this);
    DisconnectWidget();
}

void DockWidget::DisconnectWidget()
{
    // The content is a child and is deleted by the QWidget destructor, when the members of this
    // class are already gone. Without the disconnect, its destroyed signal would still run the
    // lambda that writes m_widget.
    if (m_widget) {
        QObject::disconnect(m_widget, nullptr, this, nullptr);
    }
}

void DockWidget::SetWidget(QWidget* widget)
{
    if (widget == m_widget) {
        return;
    }
    if (m_widget) {
        // Leaving the layout does not change the parent: the old content stays a child of this
        // dock widget until the caller reparents or deletes it.
        layout()->removeWidget(m_widget);
        DisconnectWidget();
    }
    m_widget = widget;
    if (widget) {
        connect(widget, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        connect(widget, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);
        connect(widget, &QObject::destroyed, this, [this] {
            m_widget = nullptr;
            setWindowTitle(QString());
            setWindowIcon(QIcon());
        });
        layout()->addWidget(widget);
    }
    // The signals report later changes only, so the present title and icon are copied once here.
    setWindowTitle(widget ? widget->windowTitle() : QString());
    setWindowIcon(widget ? widget->windowIcon() : QIcon());
    setFocusProxy(widget);
}

Frame* DockWidget::GetFrame() const
{
    // The frame is not the direct parent, because the tab widget and its page stack lie between,
    // so the whole parent chain is searched.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* frame = qobject_cast<Frame*>(parent)) {
            return frame;
        }
    }
    return nullptr;
}

bool DockWidget::IsFloating() const
{
    const Frame* frame = GetFrame();
    return frame && frame->GetPlacement() == Frame::PLACEMENT_FLOATING;
}

bool DockWidget::IsDocked() const
{
    const Frame* frame = GetFrame();
    return frame && frame->GetPlacement() == Frame::PLACEMENT_DOCKED;
}

bool DockWidget::IsPinned() const
{
    const Frame* frame = GetFrame();
    return frame && frame->GetPlacement() == Frame::PLACEMENT_PINNED;
}

Frame& DockWidget::GetOrCreateFrame()
{
    if (Frame* frame = GetFrame()) {
        return *frame;
    }
    auto* frame = new Frame(QString(), false, nullptr);
    frame->AddDockWidget(*this, -1);
    return *frame;
}

void DockWidget::AddTab(DockWidget& other)
{
    GetOrCreateFrame().AddDockWidget(other, -1);
}

void DockWidget::DockAt(DockWidget& other, Qt::DockWidgetArea area, QWidget* relativeTo)
{
    Frame& frame = GetOrCreateFrame();
    // If this frame lies in no drop area, nothing happens, and no frame is created for the other
    // dock widget either.
    if (DropArea* dropArea = frame.GetDropArea(); dropArea && dropArea->ContainsFrame(frame)) {
        dropArea->Split(other.GetOrCreateFrame(), area, relativeTo);
    }
}

void DockWidget::SavePosition()
{
    const Frame* frame = GetFrame();
    if (!frame) {
        return;
    }
    const Frame::Placement placement = frame->GetPlacement();
    // A pinned frame is not a place to return to, so the notes of the last docked or floating
    // place survive pinning.
    if (placement != Frame::PLACEMENT_FLOATING && placement != Frame::PLACEMENT_DOCKED) {
        return;
    }
    m_floating = placement == Frame::PLACEMENT_FLOATING;
    Position& position = m_floating ? m_floatingPosition : m_dockedPosition;
    position.frameName = frame->objectName();
    position.index = frame->IndexOf(*this);
    position.geometry = m_floating ? frame->GetFloatingWindow()->geometry() : QRect();
}

Frame* DockWidget::TargetFrame(const Position& position)
{
    Frame* frame = DockManager::GetInstance().FindFrame(position.frameName);
    // The noted frame may be the one being left, and moving there would change nothing, so a new
    // frame is used. If no frame has the noted name, one is created under it, so others that
    // remember the name can join: when A and B shared a closed frame "f1", A brings "f1" back and
    // B then finds it.
    if (frame == GetFrame() && frame) {
        return new Frame(QString(), false, nullptr);
    }
    if (!frame) {
        return new Frame(position.frameName, false, nullptr);
    }
    return frame;
}

void DockWidget::Float()
{
    if (IsFloating()) {
        return;
    }
    if (IsPinned()) {
        Unpin();
    }
    // For a docked dock widget this notes the slot it is about to leave, which Dock uses later.
    // The floating notes stay as they are for the next line.
    SavePosition();
    Frame* frame = TargetFrame(m_floatingPosition);
    ASSERT(!frame->IsFloating());
    // A placeholder marks the old slot inside a window, so its place is taken over as it is.
    // Without one the frame needs a geometry: the noted one, else the screen rectangle of the
    // docked frame, else the size hint centred on the screen.
    if (Placeholder* placeholder = DockManager::GetInstance().FindPlaceholder(m_floatingPosition.frameName)) {
        placeholder->ReplaceWith(*frame);
    } else {
        QRect geometry = m_floatingPosition.geometry;
        if (!geometry.isValid()) {
            if (IsDocked()) {
                const Frame* current = GetFrame();
                geometry = QRect(current->mapToGlobal(QPoint(0, 0)), current->size());
            } else {
                QScreen* screen = frame->screen();
                const QRect available = screen ? screen->availableGeometry() : QRect();
                geometry = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frame->sizeHint(), available);
            }
        }
        if (geometry.isValid()) {
            frame->setGeometry(geometry);
        }
    }
    // The old frame is left only now, because its geometry may have been needed above.
    if (Frame* current = GetFrame()) {
        current->RemoveDockWidgetImpl(*this, true);
    }
    frame->AddDockWidget(*this, m_floatingPosition.index);
    frame->Float();
}

void DockWidget::Dock()
{
    if (IsDocked()) {
        return;
    }
    if (IsPinned()) {
        Unpin();
    }
    SavePosition();
    Frame* frame = TargetFrame(m_dockedPosition);
    if (Placeholder* placeholder = DockManager::GetInstance().FindPlaceholder(m_dockedPosition.frameName)) {
        placeholder->ReplaceWith(*frame);
    }
    if (Frame* current = GetFrame()) {
        current->RemoveDockWidgetImpl(*this, true);
    }
    frame->AddDockWidget(*this, m_dockedPosition.index);
    frame->SetCurrentDockWidget(*this);
    // With the slot found again, the move is complete. Otherwise, as for a dock widget that was
    // never docked, the tabs go on to the central frame and the frame made here is emptied.
    if (DropArea* area = frame->GetDropArea(); area && area->ContainsFrame(*frame)) {
        // The slot of a closed frame has no room left: the frame comes back at a size that
        // shows this content.
        if (auto* splitter = qobject_cast<Splitter*>(frame->parentWidget())) {
            splitter->GiveSizeHint(splitter->indexOf(frame));
        }
        return;
    }
    CentralDropArea* central = DockManager::GetInstance().GetCentralDropArea();
    if (!central) {
        ASSERT(false);
    }
    central->AddFrameAsTabs(*frame);
}

void DockWidget::Pin(Qt::DockWidgetArea area)
{
    if (IsPinned()) {
        return;
    }
    ASSERT(IsDocked());
    CentralDropArea* central = DockManager::GetInstance().GetCentralDropArea();
    if (!central) {
        return;
    }
    // Notes the docked slot, so that a later Dock can return there. The rectangles below must also
    // be read before the dock widget leaves its frame: the global one picks the side, the local
    // one sizes the new frame.
    SavePosition();
    Frame* oldFrame = GetFrame();
    ASSERT(oldFrame);
    const QRect rect(oldFrame->mapToGlobal(oldFrame->pos()), oldFrame->size());
    const QRect geometry = oldFrame->geometry();
    oldFrame->RemoveDockWidgetImpl(*this, true);
    auto* frame = new Frame(QString(), false, nullptr);
    // The frame has no parent yet and would appear as a window of its own if it were shown before
    // the side bar takes it.
    frame->hide();
    frame->AddDockWidget(*this, -1);
    frame->setGeometry(geometry);
    central->Pin(*frame, rect, area);
}

void DockWidget::Unpin()
{
    if (!IsPinned()) {
        return;
    }
    Frame* frame = GetFrame();
    ASSERT(GetFrame());
    if (CentralDropArea* central = DockManager::GetInstance().GetCentralDropArea()) {
        // The dock widget stays in its frame, which merely leaves the bar; Float and Dock go on to
        // move it out.
        central->Unpin(*frame);
    }
}

FloatingWindow* DockWidget::Detach()
{
    SavePosition();
    // Unlike Float, this ignores the noted floating place: a new frame opens exactly where the old
    // one is on screen.
    auto* frame = new Frame(QString(), false, nullptr);
    if (Frame* old = GetFrame()) {
        frame->setGeometry(QRect(old->mapToGlobal(QPoint(0, 0)), old->size()));
        // SavePosition has just set m_floating for a docked or floating frame, so the flag is true
        // when leaving a docked one and false when leaving a floating one.
        old->RemoveDockWidgetImpl(*this, !m_floating);
    }
    frame->AddDockWidget(*this, -1);
    return frame->Float();
}

void DockWidget::ForceClose()
{
    if (IsClosed()) {
        return;
    }
    // Lets closeEvent override a refusal by the content. The flag is cleared straight after, so
    // that later closes can be refused again.
    m_forceClose = true;
    close();
    m_forceClose = false;
    ASSERT(IsClosed());
}

void DockWidget::Reset()
{
    // Closing must come first, because closeEvent calls SavePosition and would fill the cleared
    // notes again. With m_floating set, the next show floats the dock widget without an old place.
    ForceClose();
    m_dockedPosition = Position();
    m_floatingPosition = Position();
    m_floating = true;
}

void DockWidget::SaveState(QXmlStreamWriter& writer) const
{
    writer.writeEmptyElement(QStringLiteral("DockWidget"));
    writer.writeAttribute(QStringLiteral("id"), objectName());
    // A docked dock widget needs no such note, as its place follows from where its element stands
    // in the saved layout.
    if (IsFloating() && !m_dockedPosition.frameName.isEmpty()) {
        writer.writeAttribute(QStringLiteral("dockedFrame"), m_dockedPosition.frameName);
        writer.writeAttribute(QStringLiteral("dockedIndex"), QString::number(m_dockedPosition.index));
    }
}

void DockWidget::RestoreState(QXmlStreamReader& reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String("dockedFrame"))) {
        m_dockedPosition.frameName = attributes.value(QLatin1String("dockedFrame")).toString();
        m_dockedPosition.index = attributes.value(QLatin1String("dockedIndex")).toInt();
        m_dockedPosition.geometry = QRect();
    }
    // Moves the reader past the end tag, so the caller can continue with the next sibling.
    reader.skipCurrentElement();
}

bool DockWidget::event(QEvent* event)
{
    // Qt sends this after the parent has changed, so GetFrame already sees the new chain.
    if (event->type() == QEvent::ParentChange) {
        m_toggleAction->setChecked(GetFrame() != nullptr);
    }
    return QWidget::event(event);
}

void DockWidget::closeEvent(QCloseEvent* event)
{
    Frame* frame = GetFrame();
    if (!frame) {
        QWidget::closeEvent(event);
        return;
    }
    if (m_widget) {
        // The content receives the same event and may ignore it. The close then stops here with
        // the dock widget still in place, unless ForceClose is running.
        QCoreApplication::sendEvent(m_widget, event);
    }
    if (!event->isAccepted() && !m_forceClose) {
        return;
    }
    event->accept();
    // The position is read from the frame, so it has to be noted before the removal.
    SavePosition();
    frame->RemoveDockWidgetImpl(*this, true);
    m_toggleAction->setChecked(false);
}

void DockWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (Frame* frame = GetFrame()) {
        // Being below a frame does not mean being one of its tabs: -1 adds the missing tab, while
        // a known tab is just brought to the front.
        if (frame->IndexOf(*this) == -1) {
            frame->AddDockWidget(*this, -1);
        } else if (frame->GetTabWidget().currentWidget() != this) {
            // Asked of the page stack: inside insertTab the tab bar does not know the tab yet.
            frame->SetCurrentDockWidget(*this);
        }
        if (!frame->isVisible()) {
            frame->show();
        }
    } else if (m_floating) {
        Float();
    } else {
        Dock();
    }
    m_toggleAction->setChecked(true);
}

}  // namespace mw::dock
