#pragma once

#include <array>

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace mw::gui {

/// The status bar's zoom indicator: default zoom, zoom out, a slider and zoom in for the
/// active graphical view, with its zoom as a percentage. The slider runs from 0 to 1000 in
/// two linear halves, 10 to 100 per cent and 100 to 500 per cent, meeting at 500.
class ZoomIndicatorWidget : public QWidget {
    Q_OBJECT

public:
    /// Dragging anywhere in this band of percentages snaps to 100.
    static constexpr int kSnapLow = 91;
    static constexpr int kSnapHigh = 149;

    explicit ZoomIndicatorWidget(QWidget* parent);

    /// Shows the zoom factor (1.0 is 100 per cent) without zooming any view.
    void SetZoom(double zoom);
    /// Gives the three buttons the registered actions "DefaultZoom", "ZoomOut" and "ZoomIn";
    /// the constructor does, and a window that registers its commands later calls it again.
    void UpdateButtonActions();

    QSlider* GetSlider() const { return m_slider; }
    /// The default-zoom, zoom-out and zoom-in buttons, left to right.
    std::array<QToolButton*, 3> GetButtons() const { return {m_defaultButton, m_zoomOutButton, m_zoomInButton}; }
    QLabel* GetLabel() const { return m_label; }
    QSize sizeHint() const override;

    /// The zoom percentage of a slider value, and the slider value of a percentage (which may
    /// lie outside the slider's range).
    static int ToPercentage(int sliderValue);
    static int ToSliderValue(int percentage);

private:
    void OnValueChanged(int value);
    void OnSliderMoved(int position);

    QSlider* m_slider;
    QLabel* m_label;
    QToolButton* m_defaultButton;
    QToolButton* m_zoomOutButton;
    QToolButton* m_zoomInButton;
};

}  // namespace mw::gui
