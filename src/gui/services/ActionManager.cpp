#include "gui/services/ActionManager.h"

#include <algorithm>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>

#include "gui/foundation/ActionCommand.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"
#include "ribbon/Ribbon.h"
#include "utils/Exception.h"
#include "utils/Log.h"

namespace mw::gui {

ActionManager::ActionManager()
{
    connect(&ContextManager::Instance(), &ContextManager::ActiveContextsChanged, this,
            [this](const ContextSet& active) { OnActiveContextsChanged(active); });
}

ActionManager::~ActionManager() = default;

ActionManager* ActionManager::GetInstance()
{
    static ActionManager instance;
    return &instance;
}

void ActionManager::Register(const QString& id, QAction* action, const ContextSet& contexts)
{
    MW_LOG(utils::Severity::Info) << "ActionManager: Register " << id.toStdString();
    MW_ASSERT_TEXT(m_actions.find(id) == m_actions.end());
    MW_ASSERT_TEXT(!action->text().isEmpty());
    if (QWidget* window = GetMainWindowWidget()) {
        window->addAction(action);
    }
    if (!action->shortcut().isEmpty()) {
        action->setToolTip(QStringLiteral("%1 (%2)").arg(action->text(),
                                                        action->shortcut().toString(QKeySequence::PortableText)));
    }
    ActionEntry entry{id, action, contexts, action->isEnabled(), {}, {}};
    // Registered before the command's own handler, so that a cell editor still open is closed
    // before any of them runs.
    entry.triggered = ConnectCommand(action, this, [this, id] {
        MW_LOG(utils::Severity::Info) << "Action: " << id.toStdString();
        Q_EMIT Triggered(id);
    });
    // An action deleted before the registry is cleared must not be reached afterwards.
    entry.destroyed = connect(action, &QObject::destroyed, this, [this, id] { Forget(id); });
    m_actions.insert(id, std::move(entry));
    m_idsByAction.insert(action, id);
}

void ActionManager::Register(const QString& id, QAction* action, const QString& context)
{
    Register(id, action, ContextSet{context});
}

QAction* ActionManager::GetAction(const QString& id) const
{
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->action;
}

void ActionManager::SetEnabled(const QString& id, bool enabled)
{
    const auto it = m_actions.find(id);
    if (it == m_actions.end() || it->enabled == enabled) {
        return;
    }
    it->enabled = enabled;
    Apply(*it, ContextManager::Instance().GetActiveContexts());
}

void ActionManager::SetEnabled(QAction* action, bool enabled)
{
    const auto it = m_idsByAction.find(action);
    if (it == m_idsByAction.end()) {
        action->setEnabled(enabled);
        return;
    }
    SetEnabled(*it, enabled);
}

QString ActionManager::MakeActionPath(QAction* action)
{
    QStringList texts{action->text()};
    for (QObject* ancestor = action->parent(); ancestor; ancestor = ancestor->parent()) {
        if (qobject_cast<QMainWindow*>(ancestor) || qobject_cast<ribbon::Ribbon*>(ancestor)) {
            break;
        }
        auto* widget = qobject_cast<QWidget*>(ancestor);
        if (widget && !widget->windowTitle().isEmpty()) {
            texts.append(widget->windowTitle());
        } else if (auto* button = qobject_cast<QAbstractButton*>(ancestor); button && !button->text().isEmpty()) {
            texts.append(button->text());
        }
    }
    std::reverse(texts.begin(), texts.end());
    return texts.join(QStringLiteral(" | "));
}

void ActionManager::Clear()
{
    for (const ActionEntry& entry : std::as_const(m_actions)) {
        disconnect(entry.triggered);
        disconnect(entry.destroyed);
    }
    m_actions.clear();
    m_idsByAction.clear();
}

void ActionManager::Forget(const QString& id)
{
    const auto it = m_actions.find(id);
    if (it == m_actions.end()) {
        return;
    }
    // Another id may have taken the action over in the reverse map.
    const auto byAction = m_idsByAction.find(it->action);
    if (byAction != m_idsByAction.end() && *byAction == id) {
        m_idsByAction.erase(byAction);
    }
    m_actions.erase(it);
}

void ActionManager::Apply(const ActionEntry& entry, const ContextSet& active) const
{
    const bool inContext = std::any_of(entry.contexts.begin(), entry.contexts.end(),
                                       [&active](const QString& context) { return active.count(context) > 0; });
    entry.action->setEnabled(entry.enabled && inContext);
}

void ActionManager::ApplyContexts()
{
    OnActiveContextsChanged(ContextManager::Instance().GetActiveContexts());
}

void ActionManager::OnActiveContextsChanged(const ContextSet& active)
{
    for (const ActionEntry& entry : std::as_const(m_actions)) {
        Apply(entry, active);
    }
}

}  // namespace mw::gui
