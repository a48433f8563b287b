/*
 * One shared hash, created on first use, maps ids to guarded pointers that turn null with their
 * action.
 */
#include "gui/shell/ActionManager.h"

#include <QAction>

namespace mw::gui {

ActionManager& ActionManager::GetInstance()
{
    static ActionManager instance;
    return instance;
}

void ActionManager::AddAction(const QString& id, QAction* action)
{
    m_actions.insert(id, action);
}

QAction* ActionManager::GetAction(const QString& id) const
{
    return m_actions.value(id);
}

}  // namespace mw::gui
