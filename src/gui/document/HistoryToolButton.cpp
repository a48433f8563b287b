/*
 * Fills a popup menu with one history list through a widget action. Opening the menu refreshes the
 * list, and a click in the list closes the menu and passes the row on.
 */
#include "gui/document/HistoryToolButton.h"

#include <QMenu>
#include <QWidgetAction>

#include "gui/widgets/HistoryListWidget.h"

namespace mw::gui {

HistoryToolButton::HistoryToolButton(int kind, QAction* action,
                                     const std::function<const serialization::HistoryManager&()>& getHistory,
                                     QWidget* parent)
    : QToolButton(parent)
{
    setDefaultAction(action);
    auto* menu = new QMenu(this);
    auto* widgetAction = new QWidgetAction(this);
    auto* list = new HistoryListWidget(kind, this);
    // The lambda keeps its own copy of `getHistory`, whose reference may not outlive the
    // constructor; the list is filled before the menu appears.
    connect(
        menu, &QMenu::aboutToShow, this, [list, getHistory] { list->Update(getHistory()); }, Qt::DirectConnection);
    connect(list, &HistoryListWidget::Clicked, this, [this, menu](int row) {
        menu->hide();
        Q_EMIT ListClicked(row);
    });
    widgetAction->setDefaultWidget(list);
    menu->addAction(widgetAction);
    setMenu(menu);
    setPopupMode(QToolButton::MenuButtonPopup);
}

}  // namespace mw::gui
