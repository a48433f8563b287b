/*
 * Sorts the commands registered with the action manager into the available and the selected side
 * of a list builder. MakeActionItems does the sorting without needing a widget, and SetActions
 * fills both lists from its result.
 */
#include "gui/widgets/ActionSelectionWidget.h"

#include <QAction>

#include "gui/services/ActionManager.h"

namespace mw::gui {

namespace {

bool IsOffered(const QAction* action)
{
    return action != nullptr && !action->text().isEmpty() && !action->icon().isNull();
}

ListBuilderWidget::Item MakeItem(const QString& id, QAction& action)
{
    ListBuilderWidget::Item item;
    item.text = action.text();
    item.data = id;
    item.icon = action.icon();
    item.toolTip = ActionManager::MakeActionPath(&action);
    return item;
}

}  // namespace

ActionItems MakeActionItems(const QStringList& selectedIds)
{
    const ActionManager& actions = *ActionManager::GetInstance();
    ActionItems items;
    for (const ActionManager::ActionEntry& entry : actions.GetActions()) {
        // The comparison is case sensitive, so an id that differs only in case does not take a
        // command off the available side.
        if (IsOffered(entry.action) && !selectedIds.contains(entry.id, Qt::CaseSensitive)) {
            items.available.push_back(MakeItem(entry.id, *entry.action));
        }
    }
    // Walking the ids rather than the registry keeps the caller's order; an id given twice yields
    // two items.
    for (const QString& id : selectedIds) {
        QAction* action = actions.GetAction(id);
        if (IsOffered(action)) {
            items.selected.push_back(MakeItem(id, *action));
        }
    }
    return items;
}

ActionSelectionWidget::ActionSelectionWidget(int flags, QWidget* parent)
    : ListBuilderWidget((flags & ~(AvailableList | AvailableTree)) | AvailableList, parent)
{
    // Starts with nothing selected, so the offered commands all stand on the available side.
    SetActions({});
}

void ActionSelectionWidget::SetActions(const QStringList& selectedIds)
{
    const ActionItems items = MakeActionItems(selectedIds);
    SetAvailableItems(items.available);
    SetSelectedItems(items.selected);
}

}  // namespace mw::gui
