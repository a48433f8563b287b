// Rows fitted to their contents in one pass: the size hints of cells that lay out alike are
// measured once.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QRawFont>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Global.h"
#include "gui/tables/StandardItem.h"
#include "gui/tables/TableWidget.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

template <class T>
bool Is(int type)
{
    return type == qMetaTypeId<T>();
}

/// What a cell's size hint depends on, as the item delegate reads it from the model.
struct HintKey {
    const QAbstractItemDelegate* delegate = nullptr;
    int font = -1;
    int type = 0;
    int flags = 0;
    int alignment = 0;
    bool checkState = false;
    bool lastRow = false;
    int wrapWidth = -1;
    /// The display text, or a mark for one line of text in glyphs of the cell's own font.
    QString text;
    /// Type-specific parts of the value (referenced object, outline state, colour).
    QByteArray extra;

    bool operator==(const HintKey& other) const
    {
        return delegate == other.delegate && font == other.font && type == other.type && flags == other.flags &&
               alignment == other.alignment && checkState == other.checkState && lastRow == other.lastRow && wrapWidth == other.wrapWidth && text == other.text &&
               extra == other.extra;
    }
};

struct HintKeyHash {
    std::size_t operator()(const HintKey& key) const
    {
        return qHashMulti(0, reinterpret_cast<quintptr>(key.delegate), key.font, key.type, key.flags, key.alignment,
                          key.checkState, key.lastRow, key.wrapWidth, key.text, key.extra);
    }
};

/// The fonts of one pass, with the characters each renders itself (not through a fallback
/// font, whose metrics could make the line taller).
class FontTable {
public:
    int Find(const QFont& font)
    {
        for (std::size_t i = 0; i < m_fonts.size(); ++i) {
            if (m_fonts[i].font == font) {
                return static_cast<int>(i);
            }
        }
        m_fonts.push_back({font, QRawFont::fromFont(font), std::vector<std::int8_t>(0x10000, -1)});
        return static_cast<int>(m_fonts.size()) - 1;
    }

    /// One line laid out in the font alone: no line breaks, no controls, only common or
    /// Latin characters of the font's own face.
    bool IsPlainLine(int font, const QString& text)
    {
        Entry& entry = m_fonts[static_cast<std::size_t>(font)];
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            std::int8_t& known = entry.renders[u];
            if (known == -1) {
                const QChar::Script script = c.script();
                const bool plain = !c.isSurrogate() && c.category() != QChar::Other_Control &&
                                   c.category() != QChar::Separator_Line &&
                                   c.category() != QChar::Separator_Paragraph &&
                                   (script == QChar::Script_Common || script == QChar::Script_Latin) &&
                                   entry.raw.supportsCharacter(c);
                known = plain ? 1 : 0;
            }
            if (known == 0) {
                return false;
            }
        }
        return true;
    }

private:
    struct Entry {
        QFont font;
        QRawFont raw;
        std::vector<std::int8_t> renders;
    };
    std::vector<Entry> m_fonts;
};


/// A row header as its height reads it: a number is one line of digits, as tall as any
/// other, so that a row whose id moved (a row came or went above it) keeps its height.
QVariant MakeHeaderHeightKey(const QVariant& header)
{
    if (header.typeId() == QMetaType::Int || header.typeId() == QMetaType::LongLong) {
        return QVariant(0);
    }
    if (header.typeId() == QMetaType::QString) {
        const QString text = header.toString();
        if (!text.isEmpty() &&
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            return QVariant(0);
        }
    }
    return header;
}

}  // namespace

bool TableWidget::FitCell::operator==(const FitCell& other) const
{
    return font == other.font && flags == other.flags && alignment == other.alignment && check == other.check &&
           text == other.text && IsSameValue(display, other.display);
}

void TableWidget::ResizeColumnsToContents()
{
    const ItemDelegate::SizeHintBatch sizes;
    resizeColumnsToContents();
}

void TableWidget::ResizeRowsToContents(const std::vector<int>& rows)
{
    ResizeRows(rows, nullptr);
}

void TableWidget::ResizeRowsToContents(const std::vector<int>& rows, const std::vector<const void*>& keys)
{
    ASSERT(keys.size() == rows.size());
    ResizeRows(rows, &keys);
}

bool TableWidget::MakeFitCells(int row, const std::vector<int>& columns, std::vector<FitCell>& cells)
{
    const int lastRow = m_model->rowCount() - 1;
    // The first and the last row measure their headers apart; a delegate of the row is not
    // among the columns' settings.
    if (row == 0 || row == lastRow || itemDelegateForRow(row) != nullptr) {
        return false;
    }
    const QVariant headerFont = m_model->headerData(row, Qt::Vertical, Qt::FontRole);
    if (!IsSameValue(headerFont, m_fitContext.headerFont) ||
        m_model->headerData(row, Qt::Vertical, Qt::DecorationRole).isValid() ||
        m_model->headerData(row, Qt::Vertical, Qt::SizeHintRole).isValid()) {
        return false;
    }
    cells.clear();
    cells.reserve(columns.size());
    QVariant lastFont;
    int lastFontIndex = -1;
    for (const int column : columns) {
        const QModelIndex index = m_model->index(row, column);
        const auto* delegate = qobject_cast<const ItemDelegate*>(itemDelegateForIndex(index));
        if (delegate == nullptr || isPersistentEditorOpen(index)) {
            return false;
        }
        FitCell cell;
        cell.flags = static_cast<int>(m_model->flags(index).toInt());
        if (const StandardItem* item = m_model->GetItem(row, column)) {
            // The roles are read in place: a copy of each per cell is most of the work here.
            const auto isValid = [item](int role) {
                const QVariant* value = item->FindData(role);
                return value != nullptr && value->isValid();
            };
            if (isValid(Qt::SizeHintRole) || isValid(Qt::DecorationRole)) {
                return false;
            }
            if (const QVariant* display = item->FindData(Qt::DisplayRole)) {
                cell.display = *display;
            }
            if (cell.display.isValid() &&
                (delegate->IsWordWrap() || cell.display.userType() == qMetaTypeId<ObjectItem>())) {
                cell.text = delegate->displayText(cell.display, m_fitContext.locale);
            }
            static const QVariant kNoFont;
            const QVariant* held = item->FindData(Qt::FontRole);
            const QVariant& font = held != nullptr ? *held : kNoFont;
            if (IsSameValue(font, lastFont)) {
                // Cells mostly share one font: it is resolved once for a run of them.
                cell.font = lastFontIndex;
            } else if (font.isValid() && !font.isNull()) {
                const QFont resolved = qvariant_cast<QFont>(font).resolve(m_fitContext.font);
                const auto known = std::find(m_fitFonts.begin(), m_fitFonts.end(), resolved);
                cell.font = static_cast<int>(known - m_fitFonts.begin());
                if (known == m_fitFonts.end()) {
                    m_fitFonts.push_back(resolved);
                }
                lastFont = font;
                lastFontIndex = cell.font;
            }
            if (const QVariant* alignment = item->FindData(Qt::TextAlignmentRole)) {
                cell.alignment = alignment->toInt();
            }
            cell.check = isValid(Qt::CheckStateRole);
        }
        cells.push_back(std::move(cell));
    }
    return true;
}

void TableWidget::ResizeRows(const std::vector<int>& rows, const std::vector<const void*>* keys)
{
    if (rows.empty()) {
        return;
    }
    ensurePolished();
    QHeaderView& horizontal = *horizontalHeader();
    QHeaderView& vertical = *verticalHeader();
    const int columns = m_model->columnCount();
    // A precision below the column count measures only some columns, in an order of Qt's.
    // The table's own word wrap measures each cell in its place, which the hints here leave out.
    const int precision = vertical.resizeContentsPrecision();
    if ((precision != -1 && precision < columns) || wordWrap()) {
        for (const int row : rows) {
            resizeRowToContents(row);
        }
        return;
    }
    std::vector<int> shown;
    for (int column = 0; column < columns; ++column) {
        if (!horizontal.isSectionHidden(column)) {
            shown.push_back(column);
        }
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (keys != nullptr) {
        FitContext context{style(), option.font, iconSize(), showGrid(), {}, {},
                           m_model->headerData(0, Qt::Vertical, Qt::FontRole), option.locale, {}};
        const auto settings = [](QAbstractItemDelegate* delegate) {
            const auto* own = qobject_cast<const ItemDelegate*>(delegate);
            return own != nullptr ? std::optional(own->GetMeasureSettings()) : std::nullopt;
        };
        for (int column = 0; column < columns; ++column) {
            context.widths.push_back(horizontal.isSectionHidden(column) ? -1 : columnWidth(column));
            context.delegates.push_back(settings(itemDelegateForColumn(column)));
        }
        context.delegates.push_back(settings(itemDelegate()));
        if (const auto* own = qobject_cast<const ItemDelegate*>(itemDelegate())) {
            context.probes.append(own->displayText(QVariant(1234.5678), option.locale));
            // Durations read the project's resolution and calendar.
            if (GetProject() != nullptr) {
                context.probes.append(
                    own->displayText(QVariant::fromValue(date::TimeDuration(date::Hours(37))), option.locale));
            }
        }
        // Keys of rows long gone are dropped now and then, so that the heights kept stay
        // in proportion to the table.
        if (!(context == m_fitContext) || m_fittedRows.size() > 2 * static_cast<std::size_t>(m_model->rowCount())) {
            m_fitContext = std::move(context);
            m_fittedRows.clear();
            m_fitFonts.clear();
        }
    }
    FontTable fonts;
    const int viewFont = fonts.Find(option.font);
    std::unordered_map<HintKey, int, HintKeyHash> hints;
    const int lastRow = m_model->rowCount() - 1;

    const auto cellHint = [&](int row, int column) -> std::optional<int> {
        const QModelIndex index = m_model->index(row, column);
        QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
        const auto* own = qobject_cast<const ItemDelegate*>(delegate);
        const StandardItem* item = m_model->GetItem(row, column);
        // Own size hints, decorations of any size and open editors are measured the long way.
        if (own == nullptr || isPersistentEditorOpen(index) ||
            (item != nullptr &&
             (item->GetData(Qt::SizeHintRole).isValid() || item->GetData(Qt::DecorationRole).isValid()))) {
            return std::nullopt;
        }
        HintKey key;
        key.delegate = delegate;
        key.lastRow = row == lastRow;
        key.flags = static_cast<int>(m_model->flags(index).toInt());
        QVariant value;
        if (item != nullptr) {
            value = item->GetData(Qt::DisplayRole);
            const QVariant font = item->GetData(Qt::FontRole);
            key.font = font.isValid() && !font.isNull() ? fonts.Find(qvariant_cast<QFont>(font).resolve(option.font))
                                                        : viewFont;
            key.alignment = item->GetData(Qt::TextAlignmentRole).toInt();
            key.checkState = item->GetData(Qt::CheckStateRole).isValid();
        } else {
            key.font = viewFont;
        }
        key.type = value.isValid() ? value.userType() : -1;
        if (own->IsWordWrap()) {
            key.wrapWidth = columnWidth(column);
        }
        if (value.isValid()) {
            if (Is<ObjectItem>(key.type)) {
                const ObjectItem object = value.value<ObjectItem>();
                key.extra = QByteArray(reinterpret_cast<const char*>(object.classId.data), 16) +
                            QByteArray(reinterpret_cast<const char*>(object.objectId.data), 16);
            } else if (Is<HierarchyItem>(key.type)) {
                const HierarchyItem outline = value.value<HierarchyItem>();
                key.extra = QByteArray::number(outline.level) + (outline.hasChildren ? "c" : "") +
                            (outline.expanded ? "e" : "");
            } else if (key.type == QMetaType::QColor) {
                key.extra = QByteArray::number(value.value<QColor>().rgba());
            }
            QString text = own->displayText(value, option.locale);
            if (key.wrapWidth == -1 && fonts.IsPlainLine(key.font, text)) {
                text = text.isEmpty() ? QString() : QStringLiteral("x");
            }
            key.text = std::move(text);
        }
        const auto found = hints.find(key);
        if (found != hints.end()) {
            return found->second;
        }
        const int hint = delegate->sizeHint(option, index).height();
        hints.emplace(std::move(key), hint);
        return hint;
    };

    // A row header's hint depends on its text, font and decoration: headers alike are
    // measured once. Numbers are one line of digits, as tall as any other.
    std::unordered_map<QString, int> headerHints;
    const QVariant headerFont = m_model->headerData(0, Qt::Vertical, Qt::FontRole);
    const auto headerHint = [&](int row) {
        const QVariant display = m_model->headerData(row, Qt::Vertical, Qt::DisplayRole);
        if (row == 0 || row == lastRow || !display.isValid() ||
            m_model->headerData(row, Qt::Vertical, Qt::FontRole) != headerFont ||
            m_model->headerData(row, Qt::Vertical, Qt::DecorationRole).isValid() ||
            m_model->headerData(row, Qt::Vertical, Qt::SizeHintRole).isValid()) {
            return vertical.sectionSizeHint(row);
        }
        QString text = display.toString();
        if (!text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            text = QStringLiteral("0");
        }
        const auto found = headerHints.find(text);
        if (found != headerHints.end()) {
            return found->second;
        }
        const int hint = vertical.sectionSizeHint(row);
        headerHints.emplace(std::move(text), hint);
        return hint;
    };
    // Without updates each resize skips placing the section on screen, which walks all the
    // sections before it once the last resize has moved them.
    const bool updates = vertical.updatesEnabled();
    vertical.setUpdatesEnabled(false);

    std::vector<FitCell> cells;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        const void* key = keys != nullptr ? (*keys)[i] : nullptr;
        const bool kept = key != nullptr && MakeFitCells(row, shown, cells);
        const QVariant header =
            kept ? MakeHeaderHeightKey(m_model->headerData(row, Qt::Vertical, Qt::DisplayRole)) : QVariant();
        if (kept) {
            const auto fitted = m_fittedRows.find(key);
            if (fitted != m_fittedRows.end() && IsSameValue(fitted->second.header, header) &&
                fitted->second.cells == cells) {
                vertical.resizeSection(row, fitted->second.height);
                continue;
            }
        }
        int hint = 0;
        bool measured = true;
        for (const int column : shown) {
            const std::optional<int> cell = cellHint(row, column);
            if (!cell) {
                measured = false;
                break;
            }
            hint = std::max(hint, *cell);
        }
        if (!measured) {
            resizeRowToContents(row);
            continue;
        }
        if (showGrid()) {
            ++hint;
        }
        const int height = std::max(hint, headerHint(row));
        vertical.resizeSection(row, height);
        if (kept) {
            m_fittedRows[key] = FittedRow{std::move(cells), header, height};
        }
    }
    vertical.setUpdatesEnabled(updates);
}

}  // namespace mw::gui
