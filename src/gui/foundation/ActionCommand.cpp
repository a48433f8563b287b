#include "gui/foundation/ActionCommand.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>

#include "gui/foundation/ExceptionBarrier.h"

namespace mw::gui {

void CloseOpenCellEditor()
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
            return;
        }
        if (QAbstractItemDelegate* delegate = view->itemDelegateForIndex(index)) {
            Q_EMIT delegate->commitData(editor);
            Q_EMIT delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
        return;
    }
}

bool RunActionCommand(const std::function<void()>& command)
{
    return RunCommand([&command] {
        CloseOpenCellEditor();
        command();
    });
}

}  // namespace mw::gui
