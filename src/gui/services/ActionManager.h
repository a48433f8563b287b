#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include "gui/services/ContextManager.h"

class QAction;

namespace mw::gui {

/// The program's commands by text id. A command is enabled while its owner requests it and
/// at least one of its contexts is active. Logs and re-emits every trigger. GUI thread only.
class ActionManager : public QObject {
    Q_OBJECT

public:
    struct ActionEntry {
        QString id;
        /// Not owned; lives at least as long as its registration.
        QAction* action = nullptr;
        ContextSet contexts;
        /// The state requested by the command's owner.
        bool enabled = true;
        /// The trigger log and signal, and the removal when the action goes first.
        QMetaObject::Connection triggered;
        QMetaObject::Connection destroyed;
    };
    using ActionMap = QHash<QString, ActionEntry>;

    /// Made on first use, with the context manager (which needs the application object).
    static ActionManager* GetInstance();
    ~ActionManager() override;

    /// Registers a command; the action needs a text and the id must be new (internal checks
    /// "!action->text().isEmpty()" and "m_actions.find(id) == m_actions.end()"). The action
    /// joins the main window, so that its shortcut works anywhere in it; a shortcut is added
    /// to its tool tip. The enabling rule is applied from the next context change on.
    void Register(const QString& id, QAction* action, const ContextSet& contexts);
    void Register(const QString& id, QAction* action, const QString& context);

    /// The registered action, or null for an unknown id.
    QAction* GetAction(const QString& id) const;
    const ActionMap& GetActions() const { return m_actions; }

    /// Records the owner's request and applies the enabling rule; an unchanged request does
    /// not touch the action, an unknown id nothing.
    void SetEnabled(const QString& id, bool enabled);
    /// The same by action; an unregistered action is enabled or disabled directly.
    void SetEnabled(QAction* action, bool enabled);

    /// "Tab | Group | Text": the window titles (or button texts) of the widgets that hold
    /// the action, up to the main window or the ribbon, then the action's text.
    static QString MakeActionPath(QAction* action);

    /// Applies the enabling rule to every command now; the main window calls it once its
    /// commands are registered, so that none stays enabled until the first context change.
    void ApplyContexts();

    /// Removes every registration; the main window calls it before its children go.
    void Clear();

Q_SIGNALS:
    void Triggered(const QString& id);

private:
    ActionManager();

    void Apply(const ActionEntry& entry, const ContextSet& active) const;
    void OnActiveContextsChanged(const ContextSet& active);
    void Forget(const QString& id);

    ActionMap m_actions;
    QHash<QAction*, QString> m_idsByAction;
};

}  // namespace mw::gui
