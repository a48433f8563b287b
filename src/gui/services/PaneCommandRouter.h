#pragma once

#include <functional>

#include <QObject>

#include "gui/foundation/CommandPane.h"

namespace mw::gui {

/// Hands the window's object commands (Select all, Deselect, Delete, Duplicate, Rename, Cut,
/// Copy, Properties) to the pane that holds the focus, which runs or disables them, and gives
/// them back to the current view once the focus leaves the panes. GUI thread only.
class PaneCommandRouter : public QObject {
public:
    /// `giveBack` sets the commands from the current view's selection again.
    PaneCommandRouter(std::function<void()> giveBack, QObject* parent);

    /// The command's function: `run` while no pane has the focus, else the focused pane's own.
    std::function<void()> Route(std::function<void()> run, PaneCommand command);
    /// While a pane has the focus, enables each command as the pane says; when the focus has
    /// just left the panes, gives the commands back to the view.
    void Apply();

private:
    std::function<void()> m_giveBack;
    /// Whether the last Apply found a pane with the focus.
    bool m_paneFocused = false;
};

}  // namespace mw::gui
