#pragma once

#include <array>

#include <QPointer>
#include <QSize>
#include <QWidget>

class QLabel;
class QRubberBand;

namespace mw::dock {

class DropArea;
class Frame;

enum DropPosition {
    DROP_NONE = 0,
    DROP_AREA_LEFT = 1,
    DROP_AREA_RIGHT = 2,
    DROP_AREA_TOP = 3,
    DROP_AREA_BOTTOM = 4,
    DROP_FRAME_LEFT = 5,
    DROP_FRAME_RIGHT = 6,
    DROP_FRAME_TOP = 7,
    DROP_FRAME_BOTTOM = 8,
    DROP_FRAME_TAB = 9,
};

/// The translucent window over a drop area during a drag: nine drop indicators and a rubber
/// band where the dragged window would land.
class DropIndicatorOverlay : public QWidget {
public:
    explicit DropIndicatorOverlay(DropArea* parent);

    QLabel* CreateIndicator(DropPosition position);
    void UpdateDropPosition(QWidget& dragged, Frame* target, const QPoint& globalPos);
    void PlaceIndicators();
    void UpdateVisibility();

    DropPosition GetDropPosition() const { return m_position; }
    Frame* GetTargetFrame() const;
    /// The indicator of a position 1 to 9.
    QLabel* GetIndicator(DropPosition position) const { return m_indicators.at(position - 1); }
    QRubberBand* GetRubberBand() const { return m_rubberBand; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DropArea* m_dropArea;
    DropPosition m_position = DROP_NONE;
    QPointer<Frame> m_targetFrame;
    QSize m_draggedSize;
    std::array<QLabel*, 9> m_indicators{};
    QRubberBand* m_rubberBand = nullptr;
};

}  // namespace mw::dock
