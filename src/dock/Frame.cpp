#include "dock/Frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QUuid>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "dock/CentralDropArea.h"
#include "dock/DockManager.h"
#include "dock/DockWidget.h"
#include "dock/FloatingWindow.h"
#include "dock/TabBar.h"
#include "dock/TitleBar.h"
#include "utils/Exception.h"

namespace mw::dock {

TabWidget::TabWidget(bool documentMode, QWidget* parent) : QTabWidget(parent), m_documentMode(documentMode)
{
    auto* bar = new TabBar(nullptr);
    setTabBar(bar);
    connect(bar, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (QWidget* page = widget(index)) {
            page->close();
        }
    });
    connect(bar, &QTabBar::currentChanged, this, [this](int index) {
        if (QWidget* page = widget(index)) {
            page->setFocus(Qt::OtherFocusReason);
        }
    });
    setMovable(true);
    setDocumentMode(documentMode);
    setTabsClosable(documentMode);
    setTabPosition(documentMode ? QTabWidget::North : QTabWidget::South);
    setTabBarAutoHide(!documentMode);
    setFocusPolicy(Qt::ClickFocus);
    // QTabWidget hands its focus to the tab bar, which hides itself while there is one tab;
    // the focus goes to the current dock widget instead (focusInEvent).
    setFocusProxy(nullptr);
}

TabBar& TabWidget::GetTabBar() const
{
    return *static_cast<TabBar*>(tabBar());
}

void TabWidget::focusInEvent(QFocusEvent* event)
{
    QTabWidget::focusInEvent(event);
    if (QWidget* page = currentWidget()) {
        page->setFocus(Qt::OtherFocusReason);
    }
}

void TabWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QPalette::ColorRole role = m_documentMode && count() == 0 ? QPalette::Dark : QPalette::Window;
    painter.fillRect(event->rect(), palette().brush(palette().currentColorGroup(), role));
}

Frame::Frame(const QString& name, bool documentMode, QWidget* parent) : QFrame(parent), m_documentMode(documentMode)
{
    setObjectName(name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithBraces) : name);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);

    m_tabWidget = new TabWidget(documentMode, this);
    m_tabWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusProxy(m_tabWidget);
    setFocusPolicy(Qt::ClickFocus);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &Frame::UpdateTitle);
    connect(m_tabWidget, &QWidget::customContextMenuRequested, this, &Frame::ShowContextMenu);

    if (!documentMode) {
        m_titleBar = new TitleBar(nullptr);
        m_titleBar->setFocusProxy(this);
        m_titleBar->setFocusPolicy(Qt::ClickFocus);
        connect(m_titleBar, &TitleBar::CloseClicked, this, &Frame::CloseCurrentDockWidget);
        connect(m_titleBar, &TitleBar::AutoHideClicked, this, &Frame::ToggleAutoHide);

        m_menu = new QMenu(this);
        m_floatAction = m_menu->addAction(tr("Float"));
        m_dockAction = m_menu->addAction(tr("Dock"));
        m_dockAsTabbedDocumentAction = m_menu->addAction(tr("Dock as tabbed document"));
        m_autoHideAction = m_menu->addAction(tr("Auto hide"));
        m_closeAction = m_menu->addAction(tr("Close"));
        m_closeAction->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Escape));
        m_closeAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const auto onCurrent = [this](void (DockWidget::*operation)()) {
            return [this, operation] {
                if (GetDockWidgetCount() > 0) {
                    (GetCurrentDockWidget()->*operation)();
                }
            };
        };
        connect(m_floatAction, &QAction::triggered, this, onCurrent(&DockWidget::Float));
        connect(m_dockAction, &QAction::triggered, this, [this, dock = onCurrent(&DockWidget::Dock)] {
            // Without a central drop area a dock widget has nowhere to dock.
            if (DockManager::GetInstance().GetCentralDropArea()) {
                dock();
            }
        });
        connect(m_dockAsTabbedDocumentAction, &QAction::triggered, this, &Frame::DockAsTabbedDocument);
        connect(m_autoHideAction, &QAction::triggered, this, &Frame::ToggleAutoHide);
        connect(m_closeAction, &QAction::triggered, this, &Frame::CloseCurrentDockWidget);
        m_titleBar->SetMenu(m_menu);
        addActions(m_menu->actions());
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_titleBar) {
        layout->addWidget(m_titleBar);
    }
    layout->addWidget(m_tabWidget);

    // One Ctrl+W per frame, live only while the focus is inside it, so that several frames of
    // one window never compete for it; it asks the dock widget to close like any other close.
    m_closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    m_closeShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_closeShortcut, &QShortcut::activated, this, [this] {
        if (GetDockWidgetCount() > 0) {
            CloseCurrentDockWidget();
        }
    });

    if (!documentMode) {
        m_focusConnection = connect(qApp, &QApplication::focusChanged, this, &Frame::OnFocusChanged);
    }
    DockManager::GetInstance().FrameCreated(*this);
}

Frame::~Frame()
{
    QObject::disconnect(m_focusConnection);
    m_titleBar = nullptr;
    m_destroying = true;
    while (m_tabWidget->count() > 0) {
        GetDockWidget(0)->ForceClose();
    }
    m_destroying = false;
    DockManager::GetInstance().FrameDestroyed(*this);
}

void Frame::AddDockWidget(DockWidget& dockWidget, int index)
{
    if (IndexOf(dockWidget) != -1) {
        ASSERT(dockWidget.GetFrame() == this);
        return;
    }
    if (Frame* other = dockWidget.GetFrame(); other && other != this) {
        other->RemoveDockWidgetImpl(dockWidget, false);
    }
    const int inserted = m_tabWidget->insertTab(index, &dockWidget, dockWidget.windowIcon(), dockWidget.windowTitle());
    m_tabWidget->setCurrentIndex(inserted);
    DockWidget* widget = &dockWidget;
    connect(widget, &QWidget::windowTitleChanged, this, [this, widget](const QString& title) {
        m_tabWidget->setTabText(IndexOf(*widget), title);
        UpdateTitle();
    });
    connect(widget, &QWidget::windowIconChanged, this, [this, widget](const QIcon& icon) {
        m_tabWidget->setTabIcon(IndexOf(*widget), icon);
        UpdateTitle();
    });
    UpdateTitle();
}

void Frame::RemoveDockWidgetImpl(DockWidget& dockWidget, bool keepPlaceholder)
{
    const int index = IndexOf(dockWidget);
    ASSERT(index != -1);
    m_tabWidget->removeTab(index);
    QObject::disconnect(&dockWidget, nullptr, this, nullptr);
    dockWidget.setParent(FindMainWindow());
    dockWidget.hide();
    if (m_tabWidget->count() == 0 && !m_documentMode && !m_destroying) {
        if (keepPlaceholder) {
            if (DropArea* area = GetDropArea()) {
                area->ReplaceWithPlaceholder(*this);
            }
        }
        ScheduleDelete();
        return;
    }
    UpdateTitle();
}

void Frame::RemoveDockWidget(DockWidget& dockWidget)
{
    RemoveDockWidgetImpl(dockWidget, false);
}

void Frame::SetCurrentDockWidget(DockWidget& dockWidget)
{
    const int index = IndexOf(dockWidget);
    ASSERT(index != -1);
    m_tabWidget->setCurrentIndex(index);
}

DockWidget* Frame::GetCurrentDockWidget() const
{
    const int index = m_tabWidget->currentIndex();
    ASSERT(index != -1);
    return GetDockWidget(index);
}

void Frame::CloseCurrentDockWidget()
{
    DockWidget* widget = GetCurrentDockWidget();
    ASSERT(widget);
    widget->close();
}

int Frame::GetDockWidgetCount() const
{
    return m_tabWidget->count();
}

DockWidget* Frame::GetDockWidget(int index) const
{
    return static_cast<DockWidget*>(m_tabWidget->widget(index));
}

int Frame::IndexOf(const DockWidget& dockWidget) const
{
    return m_tabWidget->indexOf(const_cast<DockWidget*>(&dockWidget));
}

Frame::Placement Frame::GetPlacement() const
{
    if (GetFloatingWindow()) {
        return PLACEMENT_FLOATING;
    }
    DropArea* area = GetDropArea();
    if (!area) {
        return PLACEMENT_NONE;
    }
    if (auto* central = qobject_cast<CentralDropArea*>(area); central && central->IsPinned(*this)) {
        return PLACEMENT_PINNED;
    }
    return area->ContainsFrame(*this) ? PLACEMENT_DOCKED : PLACEMENT_NONE;
}

DropArea* Frame::GetDropArea() const
{
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<DropArea*>(parent)) {
            return area;
        }
    }
    return nullptr;
}

FloatingWindow* Frame::GetFloatingWindow() const
{
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* window = qobject_cast<FloatingWindow*>(parent)) {
            return window;
        }
    }
    return nullptr;
}

FloatingWindow* Frame::Float()
{
    if (FloatingWindow* window = GetFloatingWindow()) {
        return window;
    }
    if (DockManager::GetInstance().GetCentralDropArea() && GetDockWidgetCount() == 1 && GetDockWidget(0)->IsPinned()) {
        GetDockWidget(0)->Unpin();
    }
    for (int i = 0; i < GetDockWidgetCount(); ++i) {
        GetDockWidget(i)->SavePosition();
    }
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QSize size = this->size();
    if (DropArea* area = GetDropArea()) {
        area->ReplaceWithPlaceholder(*this);
    }
    auto* window = new FloatingWindow();
    window->Split(static_cast<QWidget&>(*this), Qt::LeftDockWidgetArea, nullptr);
    window->setGeometry(QRect(origin, size));
    window->show();
    return window;
}

void Frame::SetTitleBarVisible(bool visible)
{
    if (m_titleBar) {
        m_titleBar->setVisible(visible);
    }
}

QSize Frame::sizeHint() const
{
    if (m_documentMode) {
        if (const QScreen* screen = this->screen()) {
            return screen->availableGeometry().size();
        }
    }
    return QFrame::sizeHint();
}

void Frame::UpdateTitle()
{
    const int index = m_tabWidget->currentIndex();
    const QIcon icon = index >= 0 ? m_tabWidget->tabIcon(index) : QIcon();
    const QString title = index >= 0 ? m_tabWidget->tabText(index) : QString();
    setWindowIcon(icon);
    setWindowTitle(title);
    if (m_titleBar) {
        m_titleBar->SetIcon(icon);
        m_titleBar->SetTitle(title);
    }
}

void Frame::UpdateActions()
{
    if (m_documentMode) {
        return;
    }
    const Placement placement = GetPlacement();
    m_floatAction->setEnabled(placement != PLACEMENT_FLOATING);
    m_dockAction->setEnabled(placement != PLACEMENT_DOCKED && DockManager::GetInstance().GetCentralDropArea());
    m_autoHideAction->setEnabled(placement == PLACEMENT_DOCKED || placement == PLACEMENT_NONE);
    if (m_titleBar) {
        m_titleBar->SetPinned(placement == PLACEMENT_PINNED);
        m_titleBar->SetPinButtonVisible(placement != PLACEMENT_FLOATING);
    }
}

bool Frame::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        UpdateActions();
    }
    return QFrame::event(event);
}

void Frame::closeEvent(QCloseEvent* event)
{
    for (int i = GetDockWidgetCount() - 1; i >= 0; --i) {
        if (!GetDockWidget(i)->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void Frame::ShowContextMenu(const QPoint& pos)
{
    if (m_documentMode) {
        return;
    }
    QTabBar* bar = m_tabWidget->tabBar();
    const int index = bar->tabAt(bar->mapFrom(m_tabWidget, pos));
    if (index < 0) {
        return;
    }
    m_tabWidget->setCurrentIndex(index);
    m_menu->popup(m_tabWidget->mapToGlobal(pos));
}

void Frame::OnFocusChanged(QWidget* /*old*/, QWidget* now)
{
    Frame* holder = nullptr;
    for (QWidget* widget = now; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<Frame*>(widget)) {
            holder = frame;
            break;
        }
    }
    if (m_titleBar) {
        m_titleBar->SetActive(holder == this);
    }
    if (holder != this && isVisible() && IsPinned()) {
        hide();
    }
}

void Frame::ToggleAutoHide()
{
    if (!DockManager::GetInstance().GetCentralDropArea() || GetDockWidgetCount() == 0) {
        return;
    }
    DockWidget* current = GetCurrentDockWidget();
    if (current->IsPinned()) {
        current->Dock();
    } else {
        current->Pin(Qt::NoDockWidgetArea);
    }
}

void Frame::DockAsTabbedDocument()
{
    CentralDropArea* central = DockManager::GetInstance().GetCentralDropArea();
    if (!central || GetDockWidgetCount() == 0) {
        return;
    }
    DockWidget* current = GetCurrentDockWidget();
    central->AddDockWidgetAsTab(*current);
    if (Frame* centralFrame = central->GetCentralFrame()) {
        centralFrame->SetCurrentDockWidget(*current);
    }
}

void Frame::SaveState(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("Frame"));
    writer.writeAttribute(QStringLiteral("id"), objectName());
    writer.writeAttribute(QStringLiteral("documentMode"), m_documentMode ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("currentIndex"), QString::number(m_tabWidget->currentIndex()));
    for (int i = 0; i < GetDockWidgetCount(); ++i) {
        GetDockWidget(i)->SaveState(writer);
    }
    writer.writeEndElement();
}

void Frame::RestoreState(QXmlStreamReader& reader)
{
    ASSERT(GetDockWidgetCount() == 0);
    const int currentIndex = reader.attributes().value(QLatin1String("currentIndex")).toInt();
    DockManager& manager = DockManager::GetInstance();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("DockWidget")) {
            reader.skipCurrentElement();
            continue;
        }
        const QString id = reader.attributes().value(QLatin1String("id")).toString();
        DockWidget* dockWidget = manager.FindDockWidget(id);
        if (!dockWidget) {
            dockWidget = manager.CreateDockWidget(id);
        }
        if (!dockWidget) {
            reader.skipCurrentElement();
            continue;
        }
        AddDockWidget(*dockWidget, -1);
        dockWidget->RestoreState(reader);
    }
    m_tabWidget->setCurrentIndex(currentIndex);
    if (!m_documentMode && GetDockWidgetCount() == 0) {
        ScheduleDelete();
    }
}

/// The check of an emptied frame, run as Qt runs a deferred deletion: once control is back
/// in the event loop that was running when the frame was emptied, never inside a nested
/// one (a drag, a modal box) that code up the stack still waits for. An emptied frame stays
/// findable by its name until then and may take dock widgets again, so the frame itself is
/// never scheduled for deletion: the check deletes it only if it is still empty when it
/// runs. The check is the frame's child and goes, with its pending event, when the frame
/// is deleted in another way.
class Frame::EmptyCheck : public QObject {
public:
    explicit EmptyCheck(Frame& frame) : QObject(&frame) {}

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete) {
            return QObject::event(event);
        }
        QPointer<Frame> frame = static_cast<Frame*>(parent());
        // Deletes this check; the frame outlives it.
        QObject::event(event);
        if (frame) {
            frame->DeleteIfEmpty();
        }
        return true;
    }
};

void Frame::ScheduleDelete()
{
    (new EmptyCheck(*this))->deleteLater();
}

void Frame::DeleteIfEmpty()
{
    if (GetDockWidgetCount() == 0 && !m_documentMode && !m_destroying) {
        delete this;
    }
}

}  // namespace mw::dock
