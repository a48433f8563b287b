#pragma once

#include <QListWidget>
#include <QWidget>

class QLabel;

namespace mw::serialization {
class HistoryManager;
}

namespace mw::gui {

/// The list inside the history drop-down: moving the mouse selects every row from the first
/// down to the one under the pointer.
class ListWidget : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

/// The drop-down of an undo or redo button: the messages of the steps undo would take back
/// (or redo replay), most recent first, with the number of selected steps below.
class HistoryListWidget : public QWidget {
    Q_OBJECT

public:
    /// `mode` 1 lists the undo steps, 0 the redo steps.
    HistoryListWidget(int mode, QWidget* parent);

    /// Refills the list from the history.
    void Update(const serialization::HistoryManager& history);

Q_SIGNALS:
    /// The largest selected row, -1 when none is selected.
    void Clicked(int row);

private:
    void UpdateLabel();

    int m_mode;
    ListWidget* m_list;
    QLabel* m_label;
};

}  // namespace mw::gui
