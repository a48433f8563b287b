#include "gui/services/PaneCommandRouter.h"

#include <utility>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLatin1String>

#include "gui/services/ActionManager.h"

namespace mw::gui {

namespace {

/// The window's commands that a focused pane takes over, by action id.
constexpr std::pair<const char*, PaneCommand> kPaneCommands[] = {
    {"SelectAll", PaneCommand::SelectAll}, {"Deselect", PaneCommand::Deselect},   {"Delete", PaneCommand::Delete},
    {"Duplicate", PaneCommand::Duplicate}, {"Rename", PaneCommand::Rename},       {"Cut", PaneCommand::Cut},
    {"Copy", PaneCommand::Copy},           {"Properties", PaneCommand::Properties}};

/// The pane whose list (not a cell editor in it) holds the focus, outside dialogs, where the
/// window's commands do not reach; null otherwise.
CommandPane* FindFocusedPaneList()
{
    auto* list = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    CommandPane* pane = list != nullptr ? FindFocusedCommandPane() : nullptr;
    const auto* widget = dynamic_cast<const QWidget*>(pane);
    return widget != nullptr && qobject_cast<const QDialog*>(widget->window()) == nullptr ? pane : nullptr;
}

}  // namespace

PaneCommandRouter::PaneCommandRouter(std::function<void()> giveBack, QObject* parent)
    : QObject(parent), m_giveBack(std::move(giveBack))
{
    QApplication::instance()->installEventFilter(this);
}

bool PaneCommandRouter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || watched != QApplication::focusWidget() ||
        FindFocusedPaneList() == nullptr) {
        return false;
    }
    const QKeySequence typed(static_cast<const QKeyEvent*>(event)->keyCombination());
    const ActionManager& actions = *ActionManager::GetInstance();
    for (const auto& [id, command] : kPaneCommands) {
        const QAction* action = actions.GetAction(QLatin1String(id));
        if (action == nullptr || !action->shortcuts().contains(typed)) {
            continue;
        }
        // Refused as an override, the key goes to the command's shortcut, which runs it in the
        // pane while it is enabled; a key press comes only while it is not, and goes nowhere
        // (accepted, so that no widget around the list takes it either).
        event->setAccepted(type == QEvent::KeyPress);
        return true;
    }
    return false;
}

std::function<void()> PaneCommandRouter::Route(std::function<void()> run, PaneCommand command)
{
    // With the focus in a pane that lists objects for the view, these commands act on the
    // pane's own rows, not on the view's selection.
    return [this, run = std::move(run), command] {
        if (CommandPane* pane = FindFocusedCommandPane()) {
            pane->RunPaneCommand(command);
            // The view that carried a clipboard command out set its own states.
            Apply();
        } else {
            run();
        }
    };
}

void PaneCommandRouter::Apply()
{
    ActionManager& actions = *ActionManager::GetInstance();
    CommandPane* pane = FindFocusedCommandPane();
    if (pane != nullptr) {
        for (const auto& [id, command] : kPaneCommands) {
            actions.SetEnabled(QLatin1String(id), pane->IsPaneCommandEnabled(command));
        }
    } else if (m_paneFocused) {
        // The view's selection decides them again.
        actions.SetEnabled(QStringLiteral("SelectAll"), true);
        actions.SetEnabled(QStringLiteral("Deselect"), true);
        actions.SetEnabled(QStringLiteral("Properties"), true);
        m_giveBack();
    }
    m_paneFocused = pane != nullptr;
}

}  // namespace mw::gui
