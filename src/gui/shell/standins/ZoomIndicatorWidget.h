#pragma once

#include <cmath>

#include <QLabel>

namespace mw::gui {

/// Stand-in for the status bar's zoom indicator until it lands: the factor as a percentage.
class ZoomIndicatorWidget : public QLabel {
    Q_OBJECT

public:
    explicit ZoomIndicatorWidget(QWidget* parent) : QLabel(parent) { SetZoom(1.0); }
    void SetZoom(double zoom)
    {
        m_zoom = zoom;
        setText(QStringLiteral("%1 %").arg(std::lround(zoom * 100.0)));
    }
    double GetZoom() const { return m_zoom; }

private:
    double m_zoom = 1.0;
};

}  // namespace mw::gui
