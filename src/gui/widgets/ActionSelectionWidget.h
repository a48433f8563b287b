#pragma once

#include <vector>

#include <QStringList>

#include "gui/widgets/ListBuilderWidget.h"

namespace mw::gui {

/// The two sides of a choice among the registered commands that have a text and an icon:
/// the others as the available side, the given ids' commands in the given order as the
/// selected side (ids without such a command are left out).
struct ActionItems {
    std::vector<ListBuilderWidget::Item> available;
    std::vector<ListBuilderWidget::Item> selected;
};
ActionItems MakeActionItems(const QStringList& selectedIds);

/// A list builder (always the list kind) over the commands registered with the action
/// manager; the chosen ids are the data of GetSelectedItems().
class ActionSelectionWidget : public ListBuilderWidget {
    Q_OBJECT

public:
    /// The kind bits of `flags` are replaced by AvailableList.
    explicit ActionSelectionWidget(int flags = 25, QWidget* parent = nullptr);

    void SetActions(const QStringList& selectedIds);
};

}  // namespace mw::gui
