#pragma once

#include <QWidget>

namespace mw::presentation {
class Chart;
class MassCurve;
}

namespace mw::gui {

/// Stand-in for the page of the materials of a mass curve: it says that the page comes later.
class MassCurveWidget : public QWidget {
public:
    MassCurveWidget(presentation::MassCurve& massCurve, QWidget* parent);
};

/// Stand-in for the page of the materials of a chart: it says that the page comes later.
class ChartMaterialsWidget : public QWidget {
public:
    ChartMaterialsWidget(presentation::Chart& chart, QWidget* parent);
};

/// Stand-in for the page of the locations of a chart: it says that the page comes later.
class ChartLocationsWidget : public QWidget {
public:
    ChartLocationsWidget(presentation::Chart& chart, QWidget* parent);
};

/// Stand-in for the current project's resource-levelling page: it says that the page
/// comes later.
class ResourceLevelingWidget : public QWidget {
public:
    explicit ResourceLevelingWidget(QWidget* parent);
};

}  // namespace mw::gui
