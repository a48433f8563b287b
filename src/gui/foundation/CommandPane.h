#pragma once

namespace mw::gui {

/// The window's object commands that a pane takes over while the focus is in it.
enum class PaneCommand { SelectAll, Deselect, Delete, Duplicate, Rename, Cut, Copy, Properties };

/// A pane whose own rows the window's object commands act on while the focus is in it, so
/// that none reaches past it to the view whose objects it lists. A command that the pane does
/// not carry out is disabled there.
class CommandPane {
public:
    virtual ~CommandPane() = default;
    /// Whether the command acts on the pane's rows as they are now selected.
    virtual bool IsPaneCommandEnabled(PaneCommand command) const = 0;
    /// Carries out an enabled command on the pane's rows; nothing for another.
    virtual void RunPaneCommand(PaneCommand command) = 0;
};

/// The pane that holds the focus, or whose child does; null when none does.
CommandPane* FindFocusedCommandPane();

}  // namespace mw::gui
