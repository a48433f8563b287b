#include "gui/services/PaneCommandRouter.h"

#include <utility>

#include <QLatin1String>

#include "gui/services/ActionManager.h"

namespace mw::gui {

namespace {

/// The window's commands that a focused pane takes over, by action id.
constexpr std::pair<const char*, PaneCommand> kPaneCommands[] = {
    {"SelectAll", PaneCommand::SelectAll}, {"Deselect", PaneCommand::Deselect},   {"Delete", PaneCommand::Delete},
    {"Duplicate", PaneCommand::Duplicate}, {"Rename", PaneCommand::Rename},       {"Cut", PaneCommand::Cut},
    {"Copy", PaneCommand::Copy},           {"Properties", PaneCommand::Properties}};

}  // namespace

PaneCommandRouter::PaneCommandRouter(std::function<void()> giveBack, QObject* parent)
    : QObject(parent), m_giveBack(std::move(giveBack))
{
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
