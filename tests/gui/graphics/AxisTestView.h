#pragma once

#include <QApplication>
#include <QFont>
#include <QTest>

#include "TestGraphicalView.h"
#include "domain/project/Project.h"
#include "gui/foundation/Global.h"
#include "gui/graphics/Axis.h"
#include "gui/graphics/GraphicalView.h"
#include "TestGraphicalView.h"
#include "gui/views/SceneWidget.h"
#include "TestGraphicalView.h"
#include "presentation/views/Settings.h"
#include "presentation/views/TimeLocationViewSettings.h"
#include "TestGraphicalView.h"

namespace mw::gui::test {

/// A scene view over the time-location view settings (active location, filter, calendar and
/// calendar-axis rows), without items of its own, to try the axes on. The view rect is free
/// over the whole scene x range 0..1 and y 0..100.
class AxisTestView : private TestViewManagerHolder, public GraphicalView {
public:
    AxisTestView() : GraphicalView(viewManager, presentation::TimeLocationViewSettings::GetStaticClassId(), SceneFeature)
    {
        // Label widths decide which calendar rows fit: the same font on every machine.
        setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }

    const presentation::ViewSettings* GetViewSettings() const override { return Settings(); }
    presentation::ViewSettings* GetViewSettings() override { return Settings(); }
    QRectF GetContentsRect() const override { return QRectF(0.0, 0.0, 1.0, 100.0); }
    QRectF GetViewLimitRect() const override { return limitRect; }

    /// Installs the axes (either may be null), shows the view at the size and rebuilds it.
    void Show(Axis* horizontal, Axis* vertical, const QSize& size)
    {
        if (horizontal != nullptr) {
            SetHorizontalAxis(horizontal);
        }
        if (vertical != nullptr) {
            SetVerticalAxis(vertical);
        }
        resize(size);
        show();
        Refresh();
        QApplication::processEvents();
    }
    /// Shows scene x from `x0` to `x1` (and y from 0 to 100).
    void ShowRange(double x0, double x1, double y0 = 0.0, double y1 = 100.0)
    {
        GetSceneWidget().SetViewRect(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
        QApplication::processEvents();
    }

protected:
    void UpdateScene(QGraphicsScene&) override {}

public:
    /// How far the view rect may go.
    QRectF limitRect{-1.0, -1000.0, 3.0, 2000.0};

private:
    presentation::TimeLocationViewSettings* Settings() const
    {
        domain::Project* project = GetProject();
        return project != nullptr ? presentation::FindSettings(*project)->timeLocationViewSettings() : nullptr;
    }
};

}  // namespace mw::gui::test
