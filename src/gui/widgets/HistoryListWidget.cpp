/*
 * Shows the steps of a history as a list in which a row stands for a number of steps. Update fills
 * it from the head outwards, so row 0 is the nearest step in both modes. Moving the mouse keeps
 * the selection a run from row 0, each selection change rewrites the label, and a click reports
 * the last row of the run; row 2 thus means three steps.
 */
#include "gui/widgets/HistoryListWidget.h"

#include <algorithm>

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "serialization/HistoryManager.h"
#include "serialization/Snapshot.h"

namespace mw::gui {

void ListWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QListWidgetItem* under = itemAt(event->position().toPoint());
    // Beside or below the rows the selection stays as it was.
    if (!under) {
        return;
    }
    const int last = row(under);
    // With the pointer on row 2 of five, rows 0 to 2 become selected and rows 3 and 4 are cleared.
    for (int i = 0; i < count(); ++i) {
        item(i)->setSelected(i <= last);
    }
}

HistoryListWidget::HistoryListWidget(int mode, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_list(new ListWidget(this)), m_label(new QLabel(this))
{
    setAttribute(Qt::WA_MouseTracking);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_list->setMouseTracking(true);
    layout->addWidget(m_list);
    layout->addWidget(m_label);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { UpdateLabel(); });
    connect(m_list, &QListWidget::itemClicked, this, [this] {
        // The order of selectedRows() is not relied on, so the maximum is searched.
        int highest = -1;
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows()) {
            highest = std::max(highest, index.row());
        }
        Q_EMIT Clicked(highest);
    });
}

void HistoryListWidget::Update(const serialization::HistoryManager& history)
{
    m_list->clear();
    if (m_mode == 1) {
        // From the head back to the root, which is no step of its own.
        for (const serialization::Snapshot* snapshot = &history.GetHead(); snapshot->GetParent();
             snapshot = snapshot->GetParent()) {
            m_list->addItem(QString::fromStdString(snapshot->GetMessage()));
        }
    } else {
        // Redo follows the most recently created branch at each step.
        for (const serialization::Snapshot* snapshot = &history.GetHead(); !snapshot->GetChildren().empty();) {
            snapshot = snapshot->GetChildren().back();
            m_list->addItem(QString::fromStdString(snapshot->GetMessage()));
        }
    }
    // Needed even when refilling changes no selection, as the label has no text before the first
    // Update.
    UpdateLabel();
}

void HistoryListWidget::UpdateLabel()
{
    const int selected = static_cast<int>(m_list->selectedItems().size());
    m_label->setText(m_mode == 1 ? tr("Undo %n action(s)", nullptr, selected) : tr("Redo %n action(s)", nullptr, selected));
}

}  // namespace mw::gui
