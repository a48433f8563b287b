/*
 * Paints a scrollable grid of symbols, filters it by character name and reports the symbol
 * clicked. m_symbols holds the full list in display order and m_visible the part that passes the
 * filter; SetFilter rebuilds m_visible and the scroll range, and painting, tool tips and clicks
 * read from m_visible. The scroll bar counts rows, not pixels, so its value times m_columns is the
 * index of the first symbol shown. Clicked symbols are stored in QSettings and come first in
 * tables constructed later.
 */
#include "gui/widgets/SymbolTableWidget.h"

#include <algorithm>
#include <utility>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QToolTip>

#include "utils/StringConversion.h"

namespace mw::gui {

namespace {

const QString kRecentSymbolsKey = QStringLiteral("recentSymbols");

/// The recent symbols as stored; a missing or unreadable value gives none.
QStringList ReadRecentSymbols()
{
    QStringList recent = QSettings().value(kRecentSymbolsKey).toStringList();
    // An empty entry would be a cell that picks nothing.
    recent.removeAll(QString());
    return recent;
}

/// `symbols` with the recent ones in front, most recent first; of the rest only the first
/// occurrence of each recent symbol gives way.
QStringList PutRecentFirst(const QStringList& symbols, const QStringList& recent)
{
    QSet<QString> pending(recent.begin(), recent.end());
    // With symbols A, B, C, B and B recent the result is B, A, C, B: remove() succeeds for the
    // first B, which is skipped, and fails for the second. A recent symbol that the list lacks is
    // still shown.
    QStringList ordered = recent;
    ordered.reserve(recent.size() + symbols.size());
    for (const QString& symbol : symbols) {
        if (!pending.remove(symbol)) {
            ordered.append(symbol);
        }
    }
    return ordered;
}

}  // namespace

SymbolTableWidget::SymbolTableWidget(QWidget* parent) : SymbolTableWidget(QStringList(), 5, 8, parent) {}

// Rows and columns are raised to at least 1, since SetFilter divides by m_columns.
SymbolTableWidget::SymbolTableWidget(const QStringList& symbols, int rows, int columns, QWidget* parent)
    : QAbstractScrollArea(parent),
      m_rows(std::max(rows, 1)),
      m_columns(std::max(columns, 1)),
      m_symbols(symbols.isEmpty() ? GetDefaultSymbols() : symbols),
      m_recent(ReadRecentSymbols())
{
    // The fixed policy and AdjustToContents together let viewportSizeHint() decide the size of the
    // widget.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setEnabled(false);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(m_rows);
    if (!m_recent.isEmpty()) {
        m_symbols = PutRecentFirst(m_symbols, m_recent);
    }
    // Has to come last: it fills m_visible from the finished m_symbols and sets the scroll range.
    SetFilter(QString());
}

SymbolTableWidget::~SymbolTableWidget() = default;

QStringList SymbolTableWidget::GetDefaultSymbols()
{
    static const std::pair<char32_t, char32_t> ranges[] = {
        {0x25A0, 0x25FF}, {0x2600, 0x26FF}, {0x2700, 0x27BF}, {0x2B00, 0x2BFF}, {0x1F780, 0x1F7FF}};
    QStringList symbols;
    // The sum of the ranges, both ends included: 96 + 256 + 192 + 256 + 128.
    symbols.reserve(928);
    for (const auto& [first, last] : ranges) {
        for (char32_t codePoint = first; codePoint <= last; ++codePoint) {
            symbols.append(QString::fromUcs4(&codePoint, 1));
        }
    }
    return symbols;
}

QString SymbolTableWidget::GetSymbolName(const QString& symbol)
{
    if (symbol.isEmpty()) {
        return {};
    }
    // Only the first code point counts. One above 0xFFFF takes two QChars, so 0x1F780 is stored as
    // 0xD83D 0xDF80 and has to be joined again before the look-up.
    char32_t codePoint = symbol[0].unicode();
    if (symbol.size() > 1 && symbol[0].isHighSurrogate() && symbol[1].isLowSurrogate()) {
        codePoint = QChar::surrogateToUcs4(symbol[0], symbol[1]);
    }
    return QString::fromStdString(utils::GetCharacterName(static_cast<int>(codePoint)));
}

void SymbolTableWidget::SetFilter(const QString& filter)
{
    m_filter = filter;
    if (m_filter.isEmpty()) {
        m_visible = m_symbols;
    } else {
        m_visible.clear();
        for (const QString& symbol : std::as_const(m_symbols)) {
            if (GetSymbolName(symbol).contains(m_filter, Qt::CaseInsensitive)) {
                m_visible.append(symbol);
            }
        }
    }
    // Rounds up to whole rows: 17 symbols in 8 columns need (17 + 7) / 8 = 3 rows, which fit into
    // 5 and leave nothing to scroll, while 928 symbols need 116 rows and give the range 0 to 111.
    const int filledRows = static_cast<int>((m_visible.size() + m_columns - 1) / m_columns);
    verticalScrollBar()->setRange(0, std::max(filledRows - m_rows, 0));
    viewport()->update();
}

QString SymbolTableWidget::GetSymbolAt(const QPoint& position) const
{
    // Integer division rounds towards zero, so a position just left of or above the grid would
    // otherwise count as column or row 0.
    if (position.x() < 0 || position.y() < 0) {
        return {};
    }
    const int column = position.x() / m_cellWidth;
    const int row = position.y() / m_cellHeight;
    // The closing grid lines lie one pixel past the last cells.
    if (column >= m_columns || row >= m_rows) {
        return {};
    }
    // Scrolled down by 2 rows, row 1 and column 3 of 8 give (2 + 1) * 8 + 3 = 27. The last row may
    // be partly filled, hence the check against the size.
    const qsizetype index = static_cast<qsizetype>(verticalScrollBar()->value() + row) * m_columns + column;
    return index < m_visible.size() ? m_visible[index] : QString();
}

bool SymbolTableWidget::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip) {
        return QAbstractScrollArea::event(event);
    }
    // The viewport leaves tool tips to its parent, so the position is in this widget's
    // coordinates.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString symbol = GetSymbolAt(viewport()->mapFrom(this, help->pos()));
    // An empty text hides the tip.
    QToolTip::showText(help->globalPos(), GetSymbolName(symbol), this);
    return true;
}

// Only the place of the release counts, with whichever button; a release outside the filled cells
// does nothing.
void SymbolTableWidget::mouseReleaseEvent(QMouseEvent* event)
{
    const QString symbol = GetSymbolAt(event->position().toPoint());
    if (symbol.isEmpty()) {
        return;
    }
    // Moves the symbol to the front of the recent ones. m_symbols is left alone, so the cells of
    // this table do not shift under the mouse.
    m_recent.removeOne(symbol);
    m_recent.prepend(symbol);
    // Stored before the signal goes out, so a table constructed by a handler already finds the new
    // order.
    QSettings().setValue(kRecentSymbolsKey, m_recent);
    Q_EMIT Clicked(symbol);
}

void SymbolTableWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QPalette& colors = viewport()->palette();
    const QColor textColor = colors.color(QPalette::Text);
    const QRect area = viewport()->rect();
    painter.fillRect(area, colors.color(QPalette::Base));
    painter.setPen(textColor);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges visible.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    for (int i = 1; i <= m_columns; ++i) {
        painter.drawLine(i * m_cellWidth, 0, i * m_cellWidth, area.height());
    }
    for (int j = 1; j <= m_rows; ++j) {
        painter.drawLine(0, j * m_cellHeight, area.width(), j * m_cellHeight);
    }

    QFont font = this->font();
    font.setPixelSize(m_cellHeight);
    painter.setFont(font);
    const qsizetype first = static_cast<qsizetype>(verticalScrollBar()->value()) * m_columns;
    // Stops at the last visible symbol when the page is not full; with an empty m_visible nothing
    // is drawn.
    const qsizetype end = std::min(m_visible.size(), first + static_cast<qsizetype>(m_rows) * m_columns);
    for (qsizetype index = first; index < end; ++index) {
        const auto cell = static_cast<int>(index - first);
        // The reverse of GetSymbolAt: scrolled by 2 rows of 8, index 27 is cell 27 - 16 = 11, so
        // column 3 of row 1.
        const QRect rect((cell % m_columns) * m_cellWidth, (cell / m_columns) * m_cellHeight, m_cellWidth,
                         m_cellHeight);
        painter.drawText(rect, Qt::AlignCenter, m_visible[index]);
    }
}

QSize SymbolTableWidget::viewportSizeHint() const
{
    // The extra pixel each way holds the closing grid line right of the last column and below the
    // last row.
    return {m_columns * m_cellWidth + 1, m_rows * m_cellHeight + 1};
}

}  // namespace mw::gui
