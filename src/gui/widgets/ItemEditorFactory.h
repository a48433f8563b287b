#pragma once

#include <QItemEditorFactory>

namespace mw::gui {

/// The editors of cell values by meta-type id, installed as the default factory so that
/// every styled item delegate uses them. Registers no creators with the base.
class ItemEditorFactory : public QItemEditorFactory {
public:
    ItemEditorFactory() = default;

    /// A new editor owned by `parent`, or null for a type without an editor here (the base
    /// factory's editors are never used). Numeric types get right-aligned text.
    QWidget* createEditor(int userType, QWidget* parent) const override;
};

}  // namespace mw::gui
