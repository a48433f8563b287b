#pragma once

#include <string>
#include <vector>

#include "gui/tables/ItemDelegate.h"
#include "gui/tables/KernelTableWidget.h"

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// Shows a unit name followed by the cell's display suffix (role Qt::UserRole + 100).
class UnitItemDelegate : public ItemDelegate {
    Q_OBJECT

public:
    explicit UnitItemDelegate(QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

/// A material's unit and its unit conversions (1 unit = coefficient × the material's unit).
/// A coefficient that follows from known units is fixed; the others are edited. The edits
/// change the material inside the transaction that the hosting dialog holds open.
/// Does not take ownership of the material.
class UnitsWidget : public KernelTableWidget {
    Q_OBJECT

public:
    UnitsWidget(domain::Material& material, QWidget* parent);

    void EndUpdate() override;

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;

private:
    void OnNameChanged(int row);
    void OnCoefficientChanged(int row);

    domain::Material& m_material;
    /// The number of unit rows the last update wrote; rows from there on are new entries.
    int m_unitRows = 0;
};

}  // namespace mw::gui
