#pragma once

#include <variant>
#include <vector>

#include <QBrush>
#include <QPen>
#include <QString>
#include <QToolBar>

class QPainter;
class QRectF;

namespace mw::gui {

/// One legend entry: a brush (drawn as a filled square) or a pen (drawn as a line), and a text.
struct LegendItem {
    std::variant<QBrush, QPen> symbol;
    QString text;

    bool operator==(const LegendItem&) const = default;
};

/// The symbols of a graphical view explained: a tool bar of swatches with texts on screen,
/// a table on paper.
class Legend : public QToolBar {
public:
    explicit Legend(QWidget* parent);
    ~Legend() override;

    /// Replaces the entries and rebuilds the tool bar's actions; the same entries again keep
    /// the actions, so that the surrounding layout is not asked to lay out anew.
    void SetItems(const std::vector<LegendItem>& items);
    const std::vector<LegendItem>& GetItems() const { return m_items; }
    /// Draws the entries as a table into the rect, at the painter device's resolution.
    void Print(QPainter& painter, const QRectF& rect) const;

    /// The 16 x 16 swatch of an entry.
    static QPixmap MakeSwatch(const LegendItem& item);

private:
    std::vector<LegendItem> m_items;
};

}  // namespace mw::gui
