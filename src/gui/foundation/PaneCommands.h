#pragma once

namespace mw::gui {

/// The Home tab's commands on a selection that a pane takes over while the focus is in it.
enum class PaneCommand { SelectAll, Deselect, Delete, Duplicate, Rename, Properties, Cut, Copy };

/// A pane whose own rows the Home tab's selection commands act on while the focus is in it.
/// The main window asks the pane that holds the focus before the current view: a command
/// that the pane refuses is disabled there and never reaches the view behind the pane. A
/// pane tells the main window when its answers change (`MainWindow::UpdatePaneCommands`).
class PaneCommandTarget {
public:
    /// Whether the command can act on the pane's rows now; false disables it in the pane.
    virtual bool CanRunPaneCommand(PaneCommand command) const = 0;
    /// Runs a command that CanRunPaneCommand allows.
    virtual void RunPaneCommand(PaneCommand command) = 0;

protected:
    PaneCommandTarget() = default;
    PaneCommandTarget(const PaneCommandTarget&) = default;
    PaneCommandTarget& operator=(const PaneCommandTarget&) = default;
    /// Not owned through this interface.
    ~PaneCommandTarget() = default;
};

}  // namespace mw::gui
