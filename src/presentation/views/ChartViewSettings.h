#pragma once

#include "presentation/views/ViewSettings.h"

namespace mw::presentation {

class Chart;

/// The options of the chart view: the chart definition it draws and its labels.
class ChartViewSettings : public ViewSettings {
public:
    ChartViewSettings(StateManager& manager, const ObjectIdType& objectId);
    explicit ChartViewSettings(domain::Object& parent);
    /// Stores the chart that the source shows, its fallback included.
    ChartViewSettings(const ChartViewSettings& other);
    ~ChartViewSettings() override;

    MW_OBJECT_CLASS(ChartViewSettings, ViewSettings, "mw::presentation::ChartViewSettings",
                    "962a601b-7ada-48c4-bd79-a4b76d38b0c4", 1)

    /// The stored chart, else the first chart among the children of the presentation
    /// settings (this object's parent); null when there is none.
    Chart* GetChart() const;

protected:
    void RestoreSubjects() override;

public:
    domain::ValueProperty<Chart*, "chart",
                          serialization::CustomGet<Chart* (ChartViewSettings::*)() const, &ChartViewSettings::GetChart>>
        chart;
    domain::ValueProperty<bool, "showLabels"> showLabels;
};

}  // namespace mw::presentation
