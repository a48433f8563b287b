#pragma once

#include <QStringList>

#include "gui/widgets/ListBuilderWidget.h"
#include "serialization/Types.h"

namespace mw::gui {

/// A list builder (always the tree kind) over the properties of one class, grouped by
/// property category; the chosen entries carry the property names as data.
class PropertySelectionWidget : public ListBuilderWidget {
    Q_OBJECT

public:
    /// The kind bits of `flags` are replaced by AvailableTree.
    explicit PropertySelectionWidget(int flags = 25, QWidget* parent = nullptr);

    /// The catalogue: a heading per category, the categories from Presentation on under
    /// "Other"; with an open project also the custom properties that its objects carry.
    void SetAvailableProperties(const serialization::ClassIdType& classId);
    /// One row per name, shown as its path text, in the given order.
    void SetSelectedProperties(const QStringList& names);
};

}  // namespace mw::gui
