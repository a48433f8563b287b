#pragma once

#include <vector>

#include <QColor>
#include <QFrame>
#include <QSize>

namespace mw::gui {

/// A palette of colour swatches, with an optional "No color" button and a "More colors..."
/// button that opens the colour dialog; the content of the colour editors' pop-ups.
class ColorPickerWidget : public QFrame {
    Q_OBJECT

public:
    /// An empty list takes the default palette of 16 SVG colours.
    ColorPickerWidget(const std::vector<QColor>& colors, int columns, bool showNoColor, QWidget* parent = nullptr);
    /// The default palette in 4 columns.
    explicit ColorPickerWidget(bool showNoColor, QWidget* parent = nullptr);

    const std::vector<QColor>& GetColors() const { return m_colors; }
    int GetColumns() const { return m_columns; }
    /// The default palette, in the order of its swatches.
    static std::vector<QColor> GetDefaultColors();

Q_SIGNALS:
    /// A swatch's colour, transparent for "No color", or the colour chosen in the dialog.
    void Picked(QColor color);

private:
    std::vector<QColor> m_colors;
    int m_columns;
    QSize m_swatchSize{13, 13};
};

}  // namespace mw::gui
