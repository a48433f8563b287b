#pragma once

#include <functional>

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"
#include "gui/tables/KernelTableWidget.h"

class QAction;

namespace mw::presentation {
class Chart;
}

namespace mw::gui {

class MaterialCoefficientsTable;

/// The materials page of a chart's dialog: every material of the chart with its coefficient
/// and units, "Add" and "Remove". Edits go straight into the chart, inside the dialog's
/// transaction. Does not own the chart.
class ChartMaterialsWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    ChartMaterialsWidget(presentation::Chart& chart, QWidget* parent);

    /// The table reads the chart again.
    void Update() override;
    /// Offers the project's materials that the chart lacks; adds the chosen ones with the
    /// coefficient 1.
    void Add();

    MaterialCoefficientsTable& GetTable() const { return *m_table; }
    QAction& GetAddAction() const { return *m_addAction; }
    QAction& GetRemoveAction() const { return *m_removeAction; }

private:
    presentation::Chart* m_chart;
    MaterialCoefficientsTable* m_table;
    QAction* m_addAction = nullptr;
    QAction* m_removeAction = nullptr;
};

/// The locations page of a chart's dialog: the top-level locations and map polygons the
/// chart is limited to, "Add", "Remove" and "Remove all"; without any, one information row
/// says that all locations count. Edits go straight into the chart.
class ChartLocationsWidget : public QWidget {
    Q_OBJECT

public:
    /// The locations table; `onUpdated` runs at the end of every rebuild.
    class Impl : public KernelTableWidget {
    public:
        Impl(presentation::Chart& chart, QWidget* parent, std::function<void()> onUpdated);

    protected:
        void Update() override;
        void OnDeletePressed() override;
        void OnItemChanged(int row, int column) override;
        bool CanInsert() const override;

    private:
        presentation::Chart* m_chart;
        std::function<void()> m_onUpdated;
    };

    ChartLocationsWidget(presentation::Chart& chart, QWidget* parent);

    /// The table reads the chart again.
    virtual void Update();
    /// Offers the top-level locations and the map's polygons that the chart lacks.
    void Add();
    void RemoveAll();

    Impl& GetTable() const { return *m_table; }
    QAction& GetAddAction() const { return *m_addAction; }
    QAction& GetRemoveAction() const { return *m_removeAction; }
    QAction& GetRemoveAllAction() const { return *m_removeAllAction; }

private:
    presentation::Chart* m_chart;
    Impl* m_table;
    QAction* m_addAction = nullptr;
    QAction* m_removeAction = nullptr;
    QAction* m_removeAllAction = nullptr;
};

}  // namespace mw::gui
