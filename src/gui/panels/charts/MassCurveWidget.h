#pragma once

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"

class QAction;

namespace mw::presentation {
class MassCurve;
}

namespace mw::gui {

class MaterialCoefficientsTable;

/// The materials page of a mass curve's dialog: the source (cut) and the destination (fill)
/// materials side by side, each with its coefficient and units, "Add" and "Remove". Edits go
/// straight into the curve, inside the dialog's transaction. Does not own the curve.
class MassCurveWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    /// One side: the materials of one mass usage with their tool bar.
    class Impl : public QWidget {
    public:
        /// `source`: 1 for the cut materials, 0 for the fill materials.
        Impl(presentation::MassCurve& massCurve, int source, QWidget* parent);

        MaterialCoefficientsTable& GetTable() const { return *m_table; }
        QAction& GetAddAction() const { return *m_addAction; }
        QAction& GetRemoveAction() const { return *m_removeAction; }
        /// Offers the project's materials of this side that the curve lacks; adds the chosen
        /// ones with the coefficient 1.
        void Add();
        void Remove();

    private:
        presentation::MassCurve* m_massCurve;
        MaterialCoefficientsTable* m_table;
        QAction* m_addAction = nullptr;
        QAction* m_removeAction = nullptr;
        int m_source;
    };

    MassCurveWidget(presentation::MassCurve& massCurve, QWidget* parent);

    /// Both tables read the curve again.
    void Update() override;

    Impl& GetSourcePanel() const { return *m_sourcePanel; }
    Impl& GetDestinationPanel() const { return *m_destinationPanel; }

private:
    Impl* m_sourcePanel;
    Impl* m_destinationPanel;
};

}  // namespace mw::gui
