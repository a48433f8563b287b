#pragma once

#include <memory>
#include <vector>

#include <QPointF>
#include <QString>

#include "gui/charts/TimeChartView.h"

namespace mw::domain {
class ResourceUsage;
}

namespace mw::gui {

/// The units of each resource and haul resource that the filtered tasks and hauls use over
/// time, as stacked step bands (in the names' order) below a calendar axis and beside a value
/// axis scaled to the stack's top. Rebuilt from the model on every refresh.
class ResourceGraphView : public TimeChartView {
    Q_OBJECT

public:
    /// Registers with the manager, which must outlive the view.
    explicit ResourceGraphView(DocumentViewManager& manager);
    ~ResourceGraphView() override;

    const presentation::ViewSettings* GetViewSettings() const override;
    presentation::ViewSettings* GetViewSettings() override;
    /// The date at the point and the units at its height on the value axis.
    QString MakePositionIndicatorText(const QPointF& scenePoint) const override;

    const domain::ResourceUsage& GetUsage() const { return *m_usage; }

protected:
    void UpdateScene(QGraphicsScene& scene) override;

private:
    void OnMaxVerticalChanged(double extent);

    std::unique_ptr<domain::ResourceUsage> m_usage;
};

}  // namespace mw::gui
