#pragma once

#include <functional>
#include <string>

#include "gui/foundation/ViewTypes.h"
#include "gui/tables/KernelTableWidget.h"
#include "presentation/charts/MaterialCoefficients.h"

class QAction;
class QToolBar;

namespace mw::domain {
class Material;
}

namespace mw::gui {

/// A table of the materials of a mass curve or a chart: material, coefficient (editable)
/// and units ("m3 → t"), by name in natural order. Edits go straight into the owner,
/// inside whatever transaction is open; no entry row, no Insert.
class MaterialCoefficientsTable : public KernelTableWidget {
public:
    /// What the table edits: the owner's map and unit, and its two container edits. `shown`
    /// picks the materials listed (all when empty).
    struct Access {
        std::function<const presentation::MaterialCoefficientMap&()> materials;
        std::function<std::string()> unit;
        std::function<void(const domain::Material*, double)> setCoefficient;
        std::function<void(const domain::Material*)> remove;
        std::function<bool(const domain::Material&)> shown;
    };

    enum Column : int { MaterialColumn = 0, CoefficientColumn = 1, UnitsColumn = 2 };

    MaterialCoefficientsTable(Access access, QWidget* parent);

    /// Offers the candidates in the object selection dialog (several at once, a new one
    /// allowed) and adds the chosen with the coefficient 1; then rebuilds.
    void AddChosen(const ConstObjectSet& candidates);

protected:
    void Update() override;
    void OnDeletePressed() override;
    void OnItemChanged(int row, int column) override;
    bool CanInsert() const override;

private:
    Access m_access;
};

/// The tool bar of a material or location panel, put into the panel's new vertical layout
/// above the table: "Add" and "Remove", which follows the table's selection, and room for
/// further actions.
QToolBar* MakePanelToolBar(QWidget& panel, TableWidget& table, QAction*& addAction, QAction*& removeAction);

}  // namespace mw::gui
