#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <QAction>
#include <QObject>

namespace mw::gui {

/// Hands the value of the cell editor that holds the focus back to its view and closes it, as
/// leaving the cell would; nothing when no cell editor has the focus. A command that works on
/// a table's cells or opens a dialog over them sees the edit done, not half typed.
void CloseOpenCellEditor();

/// Whether a cell editor of a view holds the focus: the edit it holds is handed back by the
/// next command (CloseOpenCellEditor).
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
