#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <QAction>
#include <QObject>

namespace mw::gui {

/// An editor that edits an object in place over a view, outside any table (a text box's
/// text): the next command hands its edit back first, as it does a cell editor's.
class InPlaceEditor {
public:
    /// Writes what was typed into the object and closes the editor.
    virtual void CommitInPlaceEdit() = 0;

protected:
    ~InPlaceEditor() = default;
};

/// Hands the value of the cell editor that holds the focus back to its view and closes it, as
/// leaving the cell would; the same for an in-place editor that holds the focus; nothing when
/// no such editor has it. A command that works on a table's cells or opens a dialog over them
/// sees the edit done, not half typed.
void CloseOpenCellEditor();

/// Whether a cell editor or an in-place editor of a view holds the focus: the edit it holds is
/// handed back by the next command (CloseOpenCellEditor).
bool IsCellEditorFocused();

/// Runs a user command as every action does: the open cell editor closed first, then the
/// command behind the barrier of event delivery (RunCommand). False when it failed.
bool RunActionCommand(const std::function<void()>& command);

/// Connects `command` to the action's trigger through RunActionCommand, for as long as
/// `context` lives. `command` takes the action's checked state or nothing.
template <class F>
QMetaObject::Connection ConnectCommand(QAction* action, const QObject* context, F&& command)
{
    return QObject::connect(action, &QAction::triggered, context,
                            [command = std::forward<F>(command)](bool checked) mutable {
                                RunActionCommand([&] {
                                    if constexpr (std::is_invocable_v<F&, bool>) {
                                        command(checked);
                                    } else {
                                        command();
                                    }
                                });
                            });
}

}  // namespace mw::gui
