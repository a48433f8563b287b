#include "gui/graphics/Legend.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>

#include "gui/foundation/Drawing.h"
#include "gui/foundation/Icons.h"

namespace mw::gui {

namespace {

const QSize kSwatchSize(16, 16);

bool AreEqual(const std::vector<LegendItem>& a, const std::vector<LegendItem>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const LegendItem& x, const LegendItem& y) {
        return x.symbol == y.symbol && x.text == y.text;
    });
}

}  // namespace

Legend::Legend(QWidget* parent) : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

Legend::~Legend() = default;

QPixmap Legend::MakeSwatch(const LegendItem& item)
{
    if (const auto* brush = std::get_if<QBrush>(&item.symbol)) {
        return MakeRectPixmap(kSwatchSize, *brush);
    }
    return MakeLinePixmap(kSwatchSize, std::get<QPen>(item.symbol));
}

void Legend::SetItems(const std::vector<LegendItem>& items)
{
    if (&items != &m_items) {
        // Every update of a view sets its entries; rebuilding the same actions would lay out
        // the bar, and with it the view around it, and paint the whole view again.
        if (AreEqual(items, m_items) && actions().size() == static_cast<qsizetype>(m_items.size())) {
            return;
        }
        m_items = items;
    }
    clear();
    for (const LegendItem& item : m_items) {
        addAction(QIcon(MakeSwatch(item)), item.text);
    }
    // Outside a main window nobody else tells the surrounding layout that the bar grew.
    updateGeometry();
}

void Legend::Print(QPainter& painter, const QRectF& rect) const
{
    const QPointF scale = GetDevicePixelScale(*this, painter);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.topLeft());
    painter.scale(scale.x(), scale.y());
    QTextDocument document;
    QFont font;
    font.setPointSize(12);
    document.setDefaultFont(font);
    QString html = QStringLiteral("<table>");
    for (const LegendItem& item : m_items) {
        // Entry texts carry names from the project; they are shown as text, never as markup.
        html += QStringLiteral("<tr><td><img src='%1'></td><td>%2</td></tr>")
                    .arg(ToDataUrl(MakeSwatch(item)), item.text.toHtmlEscaped());
    }
    html += QStringLiteral("</table>");
    document.setHtml(html);
    document.setPageSize(rect.size());
    document.drawContents(&painter);
    painter.restore();
}

}  // namespace mw::gui
