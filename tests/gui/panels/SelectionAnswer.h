#pragma once

#include <QStringList>
#include <QTreeWidget>

#include "gui/panels/ObjectSelectionDialog.h"
#include "shell/ModalAnswerer.h"

namespace mw::gui::test {

/// Answers the next object selection dialog: keeps the names it offers in `offered`, in the
/// dialog's order, and chooses the rows named in `choose` (cancels when it is empty).
inline ModalAnswerer AnswerSelection(QStringList& offered, const QStringList& choose)
{
    return ModalAnswerer([&offered, choose](QWidget& widget) {
        auto* dialog = qobject_cast<ObjectSelectionDialog*>(&widget);
        if (dialog == nullptr) {
            return false;
        }
        QTreeWidget& tree = *dialog->GetTree();
        offered.clear();
        for (int i = 0; i < tree.topLevelItemCount(); ++i) {
            offered.append(tree.topLevelItem(i)->text(0));
            tree.topLevelItem(i)->setSelected(choose.contains(tree.topLevelItem(i)->text(0)));
        }
        choose.empty() ? dialog->reject() : dialog->accept();
        return true;
    });
}

}  // namespace mw::gui::test
