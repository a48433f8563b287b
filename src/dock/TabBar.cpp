#include "dock/TabBar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

#include "dock/DockWidget.h"
#include "dock/DragManager.h"
#include "dock/FloatingWindow.h"
#include "dock/Frame.h"
#include "dock/TitleBar.h"

namespace mw::dock {

TabBar::TabBar(QWidget* parent) : QTabBar(parent)
{
    InitResources();
    setObjectName(QStringLiteral("tabBar"));
    connect(this, &QTabBar::currentChanged, this, [this](int current) {
        for (int i = 0; i < count(); ++i) {
            if (QToolButton* button = GetCloseButton(i)) {
                button->setVisible(i == current);
            }
        }
    });
    installEventFilter(&DragManager::GetInstance());
}

QTabBar::ButtonPosition TabBar::GetCloseButtonPosition() const
{
    return static_cast<QTabBar::ButtonPosition>(style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, this));
}

QToolButton* TabBar::GetCloseButton(int index) const
{
    return qobject_cast<QToolButton*>(tabButton(index, GetCloseButtonPosition()));
}

bool TabBar::ExceedsDragThreshold(const QPoint& /*pressPos*/, const QPoint& pos) const
{
    const int d = QApplication::startDragDistance();
    const bool inside = pos.x() >= -d && pos.x() <= width() + d && pos.y() >= -d && pos.y() <= height() + d;
    return !inside;
}

QWidget* TabBar::MakeFloatingWindow()
{
    for (QWidget* widget = this; widget; widget = widget->parentWidget()) {
        if (auto* frame = qobject_cast<Frame*>(widget)) {
            const int index = currentIndex();
            DockWidget* dockWidget = index >= 0 ? frame->GetDockWidget(index) : nullptr;
            return dockWidget ? dockWidget->Detach() : nullptr;
        }
    }
    return nullptr;
}

QPoint TabBar::MapFromGlobal(const QPoint& globalPos) const
{
    const QPoint pos = mapFromGlobal(globalPos);
    const int index = tabAt(pos);
    return index >= 0 ? pos - tabRect(index).topLeft() : QPoint(0, 0);
}

void TabBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        const int index = tabAt(event->position().toPoint());
        if (index >= 0) {
            if (QToolButton* button = GetCloseButton(index)) {
                button->click();
            }
        }
    }
    QTabBar::mouseReleaseEvent(event);
}

void TabBar::tabInserted(int index)
{
    QTabBar::tabInserted(index);
    auto* tabWidget = qobject_cast<QTabWidget*>(parentWidget());
    if (!tabWidget || !tabWidget->documentMode()) {
        return;
    }
    const QTabBar::ButtonPosition side = GetCloseButtonPosition();
    QWidget* own = tabButton(index, side);
    auto* button = new QToolButton(this);
    button->setIcon(QIcon(QStringLiteral(":/resources/close.png")));
    button->setFixedSize(16, 16);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, button] {
        for (int i = 0; i < count(); ++i) {
            if (tabButton(i, GetCloseButtonPosition()) == button) {
                Q_EMIT tabCloseRequested(i);
                return;
            }
        }
    });
    setTabButton(index, side, button);
    button->setVisible(index == currentIndex());
    delete own;
}

}  // namespace mw::dock
