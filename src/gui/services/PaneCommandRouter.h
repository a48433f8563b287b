#pragma once

#include <functional>

#include <QObject>

#include "gui/foundation/CommandPane.h"

namespace mw::gui {

/// Hands the window's object commands (Select all, Deselect, Delete, Duplicate, Rename, Cut,
/// Copy, Properties) to the pane that holds the focus, which runs or disables them, and gives
/// them back to the current view once the focus leaves the panes. The commands' keys typed
/// into a pane's list reach only the commands, never the list's own key handling. GUI thread only.
class PaneCommandRouter : public QObject {
public:
    /// `giveBack` sets the commands from the current view's selection again. Watches the
    /// application's key events while it lives.
    PaneCommandRouter(std::function<void()> giveBack, QObject* parent);

    /// The command's function: `run` while no pane has the focus, else the focused pane's own.
    std::function<void()> Route(std::function<void()> run, PaneCommand command);
    /// While a pane has the focus, enables each command as the pane says; when the focus has
    /// just left the panes, gives the commands back to the view.
    void Apply();

protected:
    /// A command's key in a focused pane's list: the shortcut, not the list, takes it; when the
    /// command is disabled there the key does nothing.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_giveBack;
    /// Whether the last Apply found a pane with the focus.
    bool m_paneFocused = false;
};

}  // namespace mw::gui
