/*
 * Builds a palette of colour buttons, with an optional button for no colour above them and one
 * that opens the full colour dialog below. Every way of choosing ends in the Picked signal; the
 * widget keeps no current colour and does not close itself.
 */
#include "gui/widgets/ColorPickerWidget.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/foundation/Icons.h"
#include "gui/foundation/ValueText.h"

namespace mw::gui {

// The names are SVG colour names, which QColor resolves; their order here is the order of the
// swatches.
std::vector<QColor> ColorPickerWidget::GetDefaultColors()
{
    static const char* const names[] = {"white", "silver", "gray",  "black", "red",  "maroon",  "yellow", "olive",
                                        "lime",  "green",  "aqua",  "teal",  "blue", "navy",    "fuchsia", "purple"};
    std::vector<QColor> colors;
    for (const char* name : names) {
        colors.push_back(QColor::fromString(QLatin1String(name)));
    }
    return colors;
}

// An empty list stands for the default colours. The column count is raised to at least 1, since
// the swatch positions are found by dividing by it.
ColorPickerWidget::ColorPickerWidget(const std::vector<QColor>& colors, int columns, bool showNoColor, QWidget* parent)
    : QFrame(parent), m_colors(colors.empty() ? GetDefaultColors() : colors), m_columns(std::max(columns, 1))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (showNoColor) {
        auto* noColor = new QPushButton(MakeIcon(QStringLiteral("empty_color.png")), tr("No color"), this);
        noColor->setObjectName(QStringLiteral("noColorButton"));
        // No colour is sent as transparent, which is a valid QColor: receivers must look at its
        // alpha of 0, as isValid() returns true.
        connect(noColor, &QPushButton::clicked, this, [this]() { Q_EMIT Picked(QColor(Qt::transparent)); });
        layout->addWidget(noColor);
    }
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        const QColor color = m_colors[i];
        QPixmap pixmap(m_swatchSize);
        pixmap.fill(color);
        auto* swatch = new QPushButton(this);
        swatch->setFixedSize(m_swatchSize);
        swatch->setIcon(QIcon(pixmap));
        swatch->setIconSize(m_swatchSize);
        swatch->setToolTip(ToString(color));
        // The colour is captured by value because the click comes long after the loop has ended.
        connect(swatch, &QPushButton::clicked, this, [this, color]() { Q_EMIT Picked(color); });
        const int index = static_cast<int>(i);
        // Fills the grid row by row: with 4 columns, index 6 goes to row 1, column 2, both counted
        // from 0.
        grid->addWidget(swatch, index / m_columns, index % m_columns);
    }
    layout->addLayout(grid);
    auto* more = new QPushButton(MakeIcon(QStringLiteral("color_wheel.png")), tr("More colors..."), this);
    more->setObjectName(QStringLiteral("moreColorsButton"));
    connect(more, &QPushButton::clicked, this, [this]() {
        const QColor chosen = QColorDialog::getColor(Qt::white, this, QString());
        // A cancelled dialog returns an invalid colour, and then nothing is emitted.
        if (chosen.isValid()) {
            Q_EMIT Picked(chosen);
        }
    });
    layout->addWidget(more);
}

// The empty list selects the 16 default colours, which 4 columns lay out as 4 full rows.
ColorPickerWidget::ColorPickerWidget(bool showNoColor, QWidget* parent) : ColorPickerWidget({}, 4, showNoColor, parent) {}

}  // namespace mw::gui
