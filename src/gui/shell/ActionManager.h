#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

class QAction;

namespace mw::gui {

/// The program's commands by id. GUI thread only.
class ActionManager {
public:
    static ActionManager& GetInstance();

    /// Registers `action` under `id` (does not take ownership); a later one replaces it.
    void AddAction(const QString& id, QAction* action);
    /// The action registered under `id`, null when none is (or it was deleted).
    QAction* GetAction(const QString& id) const;

private:
    ActionManager() = default;

    QHash<QString, QPointer<QAction>> m_actions;
};

}  // namespace mw::gui
