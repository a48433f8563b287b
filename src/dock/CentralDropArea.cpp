/*
 * Builds the central dock area: a grid with the inherited root in its middle cell and a tool bar
 * on each side. The frame named "centralFrame" takes in dock widgets that have no slot to return
 * to; m_centralFrame is a QPointer and turns null when that frame is deleted. DockManager drives
 * saving, clearing and restoring, while DockWidget uses Pin and Unpin to move frames on and off
 * the bars. After a restore m_centralFrame may still be null, and DockManager then calls
 * CreateCentralFrame.
 */
#include "dock/CentralDropArea.h"

#include <QGridLayout>
#include <QLayout>
#include <QStyle>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/Frame.h"
#include "dock/Splitter.h"
#include "dock/ToolBar.h"
#include "utils/Exception.h"

namespace mw::dock {

CentralDropArea::CentralDropArea(QWidget* parent) : DropArea(Qt::Horizontal, parent)
{
    m_leftToolBar = new ToolBar(Qt::LeftDockWidgetArea, nullptr);
    m_rightToolBar = new ToolBar(Qt::RightDockWidgetArea, nullptr);
    m_topToolBar = new ToolBar(Qt::TopDockWidgetArea, nullptr);
    m_bottomToolBar = new ToolBar(Qt::BottomDockWidgetArea, nullptr);

    // The root leaves the drop area's box layout for the grid with the four side bars.
    delete layout();
    // A widget holds one layout at a time, so the old one has to go before the grid is installed.
    // Deleting a layout leaves its widgets alive, which is why m_root can be added again below.
    auto* grid = new QGridLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setSpacing(margin);
    grid->addWidget(m_topToolBar, 0, 1);
    grid->addWidget(m_leftToolBar, 1, 0);
    grid->addWidget(m_root, 1, 1);
    grid->addWidget(m_rightToolBar, 1, 2);
    grid->addWidget(m_bottomToolBar, 2, 1);

    // Registered before the central frame exists, so that a second central area fails on
    // itself and not on the name of its central frame.
    DockManager::GetInstance().CentralDropAreaCreated(*this);
    // When a constructor throws, the destructor of this class does not run, so the registration
    // made above has to be withdrawn by hand. Otherwise DockManager would keep a pointer to a dead
    // area.
    try {
        Clear(false);
    } catch (...) {
        DockManager::GetInstance().CentralDropAreaDestroyed(*this);
        throw;
    }
}

CentralDropArea::~CentralDropArea()
{
    DockManager::GetInstance().CentralDropAreaDestroyed(*this);
}

void CentralDropArea::Clear(bool keepEmpty)
{
    DropArea::Clear(keepEmpty);
    for (ToolBar* toolBar : {m_leftToolBar, m_rightToolBar, m_topToolBar, m_bottomToolBar}) {
        toolBar->Clear();
    }
    // With keepEmpty the area is left without a new central frame. Otherwise the frames must be
    // gone first, because the new one reuses the fixed name, and DockManager asserts that frame
    // names are unique.
    if (!keepEmpty) {
        ASSERT(GetFrames().empty());
        CreateCentralFrame();
    }
}

Frame* CentralDropArea::GetCentralFrame() const
{
    return m_centralFrame;
}

void CentralDropArea::CreateCentralFrame()
{
    auto* frame = new Frame(QStringLiteral("centralFrame"), true, this);
    m_centralFrame = frame;
    Split(static_cast<QWidget&>(*frame), Qt::LeftDockWidgetArea, nullptr);
}

void CentralDropArea::AddDockWidgetAsTab(DockWidget& dockWidget)
{
    ASSERT(m_centralFrame);
    m_centralFrame->AddDockWidget(dockWidget, -1);
}

void CentralDropArea::AddFrameAsTabs(Frame& frame)
{
    // The emptied frame deletes itself later, so it is safe to ask it until it is empty.
    while (frame.GetDockWidgetCount() > 0 && &frame != m_centralFrame) {
        AddDockWidgetAsTab(*frame.GetDockWidget(0));
    }
}

void CentralDropArea::Pin(Frame& frame, const QRect& rect, Qt::DockWidgetArea area)
{
    ToolBar* toolBar = nullptr;
    if (area == Qt::NoDockWidgetArea) {
        ASSERT(m_centralFrame);
        const QRect c(m_centralFrame->mapToGlobal(m_centralFrame->pos()), m_centralFrame->size());
        const QRect& r = rect;
        // A rectangle that shares columns with the central frame goes to the top or bottom bar,
        // one that shares rows goes left or right, and overlaps or diagonal positions fall back to
        // the left. With a central frame at (200, 100) sized 800x600, a rectangle at (300, 0)
        // sized 200x100 spans x 300 to 499 and has bottom 99, which is <= 100, so the top bar is
        // chosen.
        if (std::max(r.left(), c.left()) < std::min(r.right(), c.right())) {
            toolBar = r.bottom() <= c.top() ? m_topToolBar : r.top() >= c.bottom() ? m_bottomToolBar : m_leftToolBar;
        } else if (std::max(r.top(), c.top()) < std::min(r.bottom(), c.bottom())) {
            toolBar = r.right() <= c.left() ? m_leftToolBar : r.left() >= c.right() ? m_rightToolBar : m_leftToolBar;
        } else {
            toolBar = m_leftToolBar;
        }
    } else {
        toolBar = GetToolBar(area);
    }
    ASSERT(toolBar);
    toolBar->AddWidget(&frame);
}

void CentralDropArea::Unpin(Frame& frame)
{
    // The frame does not say which bar holds it, so the four are asked in turn.
    for (ToolBar* toolBar : {m_leftToolBar, m_rightToolBar, m_topToolBar, m_bottomToolBar}) {
        toolBar->RemoveWidget(&frame);
    }
}

bool CentralDropArea::IsPinned(const Frame& frame) const
{
    // DockWidget::Pin gives a pinned dock widget a frame of its own, so a frame with no tabs or
    // several is ruled out without asking the bars.
    if (frame.GetDockWidgetCount() != 1) {
        return false;
    }
    for (ToolBar* toolBar : {m_leftToolBar, m_rightToolBar, m_topToolBar, m_bottomToolBar}) {
        if (toolBar->Contains(&frame)) {
            return true;
        }
    }
    return false;
}

ToolBar* CentralDropArea::GetToolBar(Qt::DockWidgetArea area) const
{
    switch (area) {
    case Qt::LeftDockWidgetArea:
        return m_leftToolBar;
    case Qt::RightDockWidgetArea:
        return m_rightToolBar;
    case Qt::TopDockWidgetArea:
        return m_topToolBar;
    case Qt::BottomDockWidgetArea:
        return m_bottomToolBar;
    default:
        return nullptr;
    }
}

void CentralDropArea::SaveState(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("CentralDropArea"));
    DropArea::SaveState(writer);
    for (ToolBar* toolBar : {m_leftToolBar, m_rightToolBar, m_topToolBar, m_bottomToolBar}) {
        toolBar->SaveState(writer);
    }
    writer.writeEndElement();
}

void CentralDropArea::RestoreState(QXmlStreamReader& reader)
{
    // Each branch has to consume its element up to the end tag; otherwise the loop would take
    // nested elements for children of this one.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("DropArea")) {
            DropArea::RestoreState(reader);
        } else if (reader.name() == QLatin1String("ToolBar")) {
            const int area = reader.attributes().value(QLatin1String("area")).toInt();
            // These are the values of the four single Qt dock areas. A missing or unreadable
            // attribute converts to 0 and, like a combination such as 3, selects no bar, so the
            // element is skipped.
            ToolBar* toolBar = area == 1 || area == 2 || area == 4 || area == 8
                                   ? GetToolBar(static_cast<Qt::DockWidgetArea>(area))
                                   : nullptr;
            if (toolBar) {
                toolBar->RestoreState(reader);
            } else {
                reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
    // DockManager::RestoreState deletes the old frames before it gets here, which has cleared the
    // QPointer. The restored central frame is then recognised by its name alone.
    ASSERT(m_centralFrame.isNull());
    for (Frame* frame : std::as_const(m_frames)) {
        if (frame->objectName() == QLatin1String("centralFrame")) {
            m_centralFrame = frame;
            break;
        }
    }
}

}  // namespace mw::dock
