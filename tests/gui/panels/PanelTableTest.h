#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QVariant>

#include "gui/tables/ItemDelegate.h"
#include "gui/tables/TableWidget.h"

namespace mw::gui::test {

/// Runs the table's pending update.
inline void Spin()
{
    QCoreApplication::processEvents();
}

/// Writes a cell as an editor does (the table reports the change), then lets the table rebuild.
inline void Edit(TableWidget& table, int row, int column, const QVariant& value)
{
    table.GetModel().setData(table.GetModel().index(row, column), value, Qt::EditRole);
    Spin();
}

/// Selects the cells (row, column) and presses Delete, then lets the table rebuild.
inline void DeleteCells(TableWidget& table, const std::vector<std::pair<int, int>>& cells)
{
    table.clearSelection();
    for (const auto& [row, column] : cells) {
        table.SelectRange(row, column, row, column, true);
    }
    Q_EMIT table.DeletePressed();
    Spin();
}

/// What the editor of the cell offers; an empty filter when the column has no delegate of its own.
inline ItemDelegate::ObjectFilter GetOfferFilter(const TableWidget& table, int row, int column)
{
    const auto* delegate = qobject_cast<const ItemDelegate*>(table.itemDelegateForColumn(column));
    return delegate != nullptr ? delegate->GetObjectFilter(table.GetModel().index(row, column))
                               : ItemDelegate::ObjectFilter();
}

/// The texts of the message boxes that are open, which are closed.
inline QStringList TakeMessageBoxes()
{
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
            texts.append(box->text());
            box->close();
        }
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return texts;
}

}  // namespace mw::gui::test
