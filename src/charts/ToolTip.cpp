/*
 * Shows a small HTML document beside a point, sized to its content in device pixels. Re-reading
 * HTML on every pointer move is costly, so ShowTable first tries to edit the cells of the table
 * already shown and falls back to SetText. That choice rests on shared state: m_text is the last
 * HTML given, m_table tells whether the document holds a table that can be edited, and m_heading
 * and m_rows are what it displays. They must change together with the document, or later edits
 * would compare against the wrong content.
 */
#include "charts/ToolTip.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

namespace mw::charts {

namespace {

/// Loads only the Base64 PNG images of `data:` URLs, decoded once per distinct image; every
/// other resource (files, the network, relative names) stays unloaded.
class DataImageDocument : public QTextDocument {
public:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("data")) {
            return {};
        }
        // Percent-decoding brings back Base64 characters and the space after the comma that the
        // URL form may have escaped. The result is both the cache key and the source of the data.
        const QString url = QString::fromLatin1(QByteArray::fromPercentEncoding(name.toEncoded()));
        const auto cached = m_images.find(url);
        if (cached != m_images.end()) {
            return cached->second;
        }
        static const QLatin1String marker("image/png;base64,");
        const qsizetype start = url.indexOf(marker);
        QImage image;
        if (start >= 0) {
            const QByteArray data = QByteArray::fromBase64(url.mid(start + marker.size()).trimmed().toLatin1());
            image.loadFromData(data, "PNG");
        }
        // An image that failed to decode is stored too, as a null image, so it is not tried again.
        // Entries stay for the life of the document.
        return m_images.emplace(url, image).first->second;
    }

private:
    std::unordered_map<QString, QImage> m_images;
};

/// Whether the text reads the same from HTML as it is: no white space that HTML would collapse
/// or drop, and not empty (an empty cell's text would take the block's format).
bool IsPlainText(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
        return false;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Reading text[i + 1] stays in range: the last character is known not to be a space, so a
        // space always has a successor. "a b" passes, while "a  b" and a tab do not.
        if (c.isSpace() && (c != QLatin1Char(' ') || text[i + 1] == QLatin1Char(' '))) {
            return false;
        }
    }
    return true;
}

/// Replaces the text of the cell, which holds one run of text, keeping its format but for the
/// weight.
void SetCellText(const QTextTableCell& cell, const QString& text, bool bold)
{
    // Selects the whole cell, so that insertText replaces its content. The format is taken from
    // the existing text, which is why cells must not be empty.
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QTextCharFormat format = cursor.charFormat();
    if (bold) {
        format.setFontWeight(QFont::Bold);
    } else {
        // Removes the property instead of setting a normal weight, so the text falls back to the
        // document's default as in freshly parsed HTML.
        format.clearProperty(QTextFormat::FontWeight);
    }
    cursor.insertText(text, format);
}

}  // namespace

ToolTip::ToolTip(QGraphicsItem* parent) : QGraphicsItem(parent), m_document(std::make_unique<DataImageDocument>())
{
    const QPalette palette;
    m_borderBrush = palette.brush(QPalette::Current, QPalette::Text);
    m_backgroundBrush = palette.brush(QPalette::Current, QPalette::Base);
}

ToolTip::~ToolTip() = default;

void ToolTip::SetPosition(const QPointF& position)
{
    // QPointF compares fuzzily.
    if (position != m_position) {
        m_position = position;
        update();
    }
}

void ToolTip::SetText(const QString& html)
{
    // Compared with the text last set: the document's own HTML is a rewritten form that never
    // equals it.
    if (html != m_text) {
        m_text = html;
        // Arbitrary HTML may hold no table to edit. ShowTable sets the flag again after this call
        // when its table qualifies.
        m_table = false;
        m_document->setHtml(html);
        update();
    }
}

void ToolTip::ShowTable(const QPointF& position, const QString& html, const QString& heading, std::vector<Row> rows)
{
    SetPosition(position);
    // Identical content needs no work beyond the move; m_rows and m_heading already describe it.
    if (html == m_text) {
        return;
    }
    // Values and the bold flag are left out on purpose, as UpdateTable can change those in place.
    // A different swatch or name, or another order of rows, forces a rebuild.
    const auto sameRow = [](const Row& a, const Row& b) { return a.swatch == b.swatch && a.name == b.name; };
    const auto isPlain = [](const Row& row) { return IsPlainText(row.name) && IsPlainText(row.value); };
    const bool plain = IsPlainText(heading) && std::all_of(rows.begin(), rows.end(), isPlain);
    // m_rows may be left over from an earlier table after a call to Show. m_table is false then,
    // which keeps it from being compared.
    const bool same = m_table && plain && rows.size() == m_rows.size() &&
                      std::equal(rows.begin(), rows.end(), m_rows.begin(), sameRow);
    if (same && UpdateTable(heading, rows)) {
        // The document was edited without SetText, so the text is recorded here; otherwise the
        // next comparison would use outdated HTML.
        m_text = html;
        update();
    } else {
        SetText(html);
        // Must follow SetText, which clears the flag.
        m_table = plain;
    }
    // Stored last, because UpdateTable needs the previous heading and rows to find what changed.
    m_heading = heading;
    m_rows = std::move(rows);
}

bool ToolTip::UpdateTable(const QString& heading, const std::vector<Row>& rows)
{
    const QList<QTextFrame*> frames = m_document->rootFrame()->childFrames();
    auto* table = frames.size() == 1 ? qobject_cast<QTextTable*>(frames.front()) : nullptr;
    // The expected shape is one table of three columns with a heading row above the data rows. All
    // checks precede the first edit, so a false result leaves the document untouched and the
    // caller can rebuild it.
    if (table == nullptr || table->columns() != 3 || table->rows() != static_cast<int>(rows.size()) + 1) {
        return false;
    }
    QTextCursor edit(m_document.get());
    // Groups the edits, so that the document is laid out once at the end and not after each cell.
    edit.beginEditBlock();
    if (heading != m_heading) {
        SetCellText(table->cellAt(0, 0), heading, false);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Row& shown = m_rows[i];
        const int r = static_cast<int>(i) + 1;
        // Names are known to be equal, so a name cell is rewritten only when its weight changes.
        // If the nearest series moves from row 2 to row 5, two name cells change, along with the
        // value cells of those rows and any whose value differs.
        if (row.bold != shown.bold) {
            SetCellText(table->cellAt(r, 1), row.name, row.bold);
        }
        if (row.bold != shown.bold || row.value != shown.value) {
            SetCellText(table->cellAt(r, 2), row.value, row.bold);
        }
    }
    edit.endEditBlock();
    return true;
}

void ToolTip::Show(const QPointF& position, const QString& html)
{
    SetPosition(position);
    SetText(html);
}

QRectF ToolTip::boundingRect() const
{
    // The tooltip may appear anywhere around the pointer, so it claims the parent's whole area.
    // The rectangle does not depend on the position, so a move needs only a repaint.
    return parentItem() != nullptr ? parentItem()->boundingRect() : QRectF();
}

void ToolTip::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // Setting empty HTML is thus the way to hide the tooltip.
    if (m_document->isEmpty()) {
        return;
    }
    const QTransform transform = painter->worldTransform();
    const QPointF p = transform.map(m_position);
    QRectF clip = painter->hasClipping() ? transform.mapRect(painter->clipBoundingRect()) : QRectF();
    // Without a usable clip, the whole device is the area to fit into.
    if (clip.isEmpty() && painter->device() != nullptr) {
        clip = QRectF(0.0, 0.0, painter->device()->width(), painter->device()->height());
    }
    const QSizeF size = m_document->size();
    // Sits 10 pixels right of and below the point, or flips to the other side where it would cross
    // the edge. With the edge at 800, a width of 100 and the point at 750, the right end would be
    // 860, so x becomes 750 - 10 - 100 = 640.
    const double x = clip.right() < p.x() + 10.0 + size.width() ? p.x() - 10.0 - size.width() : p.x() + 10.0;
    const double y = clip.bottom() < p.y() + 10.0 + size.height() ? p.y() - 10.0 - size.height() : p.y() + 10.0;

    painter->save();
    // From here on drawing is in device pixels, so the text keeps its size whatever the scale of
    // the chart.
    painter->resetTransform();
    painter->translate(x, y);
    painter->save();
    painter->setPen(QPen(m_borderBrush, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(m_backgroundBrush);
    painter->drawRect(QRectF(0.0, 0.0, size.width(), size.height()));
    painter->restore();
    painter->save();
    m_document->drawContents(painter);
    painter->restore();
    painter->restore();
}

}  // namespace mw::charts
