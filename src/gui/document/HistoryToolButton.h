#pragma once

#include <functional>

#include <QToolButton>

namespace mw::serialization {
class HistoryManager;
}

namespace mw::gui {

/// An undo or redo button: a click runs its action; the arrow opens the list of history
/// messages, rebuilt each time, from which the user picks how many steps to take at once.
/// The button only reports the choice.
class HistoryToolButton : public QToolButton {
    Q_OBJECT

public:
    /// `kind` 1 is an undo button, 0 a redo button; `getHistory` gives the history to list
    /// each time the list opens.
    HistoryToolButton(int kind, QAction* action,
                      const std::function<const serialization::HistoryManager&()>& getHistory, QWidget* parent);

Q_SIGNALS:
    /// The highest selected row (0 for the newest step), -1 when none was selected.
    void ListClicked(int row);
};

}  // namespace mw::gui
