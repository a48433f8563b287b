#include "gui/foundation/ActionCommand.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>

#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/MainWindowServices.h"

namespace mw::gui {

namespace {

/// The cell editor that holds the focus, with its view and cell; a null editor when none does.
struct FocusedCellEditor {
    QAbstractItemView* view = nullptr;
    QWidget* editor = nullptr;
    QModelIndex index;
};

FocusedCellEditor FindFocusedCellEditor()
{
    QWidget* focus = QApplication::focusWidget();
    // The editor is the child of a view's viewport that holds the focus.
    for (QWidget* editor = focus; editor != nullptr; editor = editor->parentWidget()) {
        QWidget* viewport = editor->parentWidget();
        auto* view = viewport != nullptr ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (view == nullptr || view->viewport() != viewport) {
            continue;
        }
        const QModelIndex index = view->currentIndex();
        // The view keeps a persistent editor open through closeEditor; its value is handed back.
        if (!index.isValid() || view->indexWidget(index) != editor) {
            return {};
        }
        return {view, editor, index};
    }
    return {};
}

/// The in-place editor that holds the focus, or whose child does; null when none does.
InPlaceEditor* FindFocusedInPlaceEditor()
{
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* editor = dynamic_cast<InPlaceEditor*>(widget)) {
            return editor;
        }
    }
    return nullptr;
}

}  // namespace

bool IsCellEditorFocused()
{
    return FindFocusedCellEditor().editor != nullptr || FindFocusedInPlaceEditor() != nullptr;
}

void CloseOpenCellEditor()
{
    const FocusedCellEditor open = FindFocusedCellEditor();
    if (open.editor == nullptr) {
        if (InPlaceEditor* editor = FindFocusedInPlaceEditor()) {
            editor->CommitInPlaceEdit();
            // The command acts on the views as they show the edit: a refresh that came after
            // it would end the tool the command starts.
            if (MainWindowServices* window = GetMainWindowServices()) {
                window->UpdatePendingChanges();
            }
        }
        return;
    }
    if (QAbstractItemDelegate* delegate = open.view->itemDelegateForIndex(open.index)) {
        Q_EMIT delegate->commitData(open.editor);
        Q_EMIT delegate->closeEditor(open.editor, QAbstractItemDelegate::NoHint);
    }
}

bool RunActionCommand(const std::function<void()>& command)
{
    return RunCommand([&command] {
        CloseOpenCellEditor();
        // A command reads the views as they stand after the last edit, one hidden behind a
        // pane's tab included, not the objects an undo or a delete has just destroyed.
        if (MainWindowServices* window = GetMainWindowServices()) {
            window->UpdatePendingChanges();
        }
        command();
    });
}

}  // namespace mw::gui
