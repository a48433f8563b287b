// The table widget's clipboard, multi-cell edits and keyboard navigation.

#include <algorithm>
#include <utility>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTimer>

#include "gui/foundation/CustomTypes.h"
#include "gui/foundation/Exception.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/tables/TableWidget.h"
#include "utils/Exception.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

bool IsBoolType(int type)
{
    return type == QMetaType::Bool || type == qMetaTypeId<std::optional<bool>>();
}

/// The smallest block that holds every cell added.
struct Block {
    void Add(const QModelIndex& index)
    {
        firstRow = std::min(firstRow, index.row());
        lastRow = std::max(lastRow, index.row());
        firstColumn = std::min(firstColumn, index.column());
        lastColumn = std::max(lastColumn, index.column());
    }
    bool IsEmpty() const { return firstRow > lastRow; }

    int firstRow = std::numeric_limits<int>::max();
    int lastRow = -1;
    int firstColumn = std::numeric_limits<int>::max();
    int lastColumn = -1;
};

bool IsEmptyCell(const QModelIndex& index)
{
    return ToString(index.data(Qt::EditRole), QLocale(), {}, nullptr, QString()).isEmpty();
}

}  // namespace

void TableWidget::CopyToClipboard()
{
    QModelIndexList indexes = GetSelectedIndexes();
    if (indexes.isEmpty()) {
        return;
    }
    std::sort(indexes.begin(), indexes.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
    });
    const int minColumn =
        std::min_element(indexes.begin(), indexes.end(), [](const QModelIndex& a, const QModelIndex& b) {
            return a.column() < b.column();
        })->column();
    int previousRow = indexes.front().row();
    int previousColumn = minColumn;
    QString text;
    for (const QModelIndex& index : indexes) {
        if (!isIndexHidden(index)) {
            text += QString(index.row() - previousRow, QLatin1Char('\n'));
            if (index.row() != previousRow) {
                previousColumn = minColumn;
            }
            text += QString(index.column() - previousColumn, QLatin1Char('\t'));
            if (index.column() == m_hierarchyColumn) {
                text += QString(4 * GetRowLevel(index.row()), QLatin1Char(' '));
            }
            const QVariant value = index.data(Qt::EditRole);
            const auto* delegate = qobject_cast<const QStyledItemDelegate*>(itemDelegateForIndex(index));
            text += delegate != nullptr ? delegate->displayText(value, QLocale()) : ToString(value);
        }
        previousRow = index.row();
        previousColumn = index.column();
    }
    QApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void TableWidget::CutToClipboard()
{
    CopyToClipboard();
    Q_EMIT DeletePressed();
}

void TableWidget::PasteFromClipboard()
{
    if (selectionModel() == nullptr || selectionModel()->selection().isEmpty()) {
        return;
    }
    const QItemSelectionRange range = selectionModel()->selection().first();
    const QPersistentModelIndex start(range.topLeft());
    const std::optional<int> rowLimit = range.height() >= 2 ? std::optional<int>(range.bottom()) : std::nullopt;
    const std::optional<int> columnLimit = range.width() >= 2 ? std::optional<int>(range.right()) : std::nullopt;

    // The fields of the clipboard's text with the cells they go to: hidden rows and columns
    // are passed over, and nothing goes past the selection where it spans more than one cell.
    struct PastedField {
        int row;
        int column;
        QString text;
    };
    std::vector<PastedField> fields;
    {
        const QString text = QApplication::clipboard()->text(QClipboard::Clipboard);
        int row = start.row();
        int column = start.column();
        QString field;
        const auto add = [&] {
            const bool beyond = (rowLimit && row > *rowLimit) || (columnLimit && column > *columnLimit);
            if (column < GetColumnCount() && !beyond) {
                // The blanks before a hierarchy cell's text are the outline that a copy puts
                // there, not part of the text: a pasted row takes its place, not the copied depth.
                if (column == m_hierarchyColumn) {
                    qsizetype blanks = 0;
                    while (blanks < field.size() && field[blanks] == QLatin1Char(' ')) {
                        ++blanks;
                    }
                    field.remove(0, blanks);
                }
                fields.push_back({row, column, field});
            }
            field.clear();
        };
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const bool last = i + 1 == text.size();
            if (c == QLatin1Char('\t')) {
                add();
                do {
                    ++column;
                } while (column < GetColumnCount() && isColumnHidden(column));
            } else if (c == QLatin1Char('\n')) {
                add();
                do {
                    ++row;
                } while (row < GetRowCount() && isRowHidden(row));
                column = start.column();
            } else if (c == QChar(13)) {
                if (last) {
                    add();
                }
            } else {
                field += c;
                if (last) {
                    add();
                }
            }
        }
    }

    // Text that a cell cannot read is refused as a typed entry is, before any cell takes
    // anything: the cells keep their values and nothing is reported.
    for (const PastedField& field : fields) {
        const StandardItem* item = FindItem(field.row, field.column);
        if (item != nullptr && !item->IsEditable()) {
            continue;
        }
        // A row the paste adds has no item yet: its column's delegate says what it reads.
        const QModelIndex index = item != nullptr ? item->GetIndex() : QModelIndex();
        QAbstractItemDelegate* delegate =
            item != nullptr ? itemDelegateForIndex(index) : itemDelegateForColumn(field.column);
        const auto* reader = qobject_cast<const ItemDelegate*>(delegate != nullptr ? delegate : itemDelegate());
        if (reader == nullptr) {
            continue;
        }
        const QVariant prototype = index.data(Qt::EditRole);
        const int type = reader->GetValueType(index);
        if (!IsReadableText(field.text, prototype, type)) {
            ReportException(std::make_exception_ptr(
                Exception(MakeUnreadableTextMessage(field.text, prototype, type) + QLatin1Char('\n') +
                          MakeCellRefusalText(field.row, field.column, field.text))));
            return;
        }
    }

    int lastRow = start.row();
    int lastColumn = start.column();
    {
        // Restored on every way out, also when a hidden target fails its check.
        const utils::ScopedValueRollback updating(m_updating, true);
        for (const PastedField& field : fields) {
            StandardItem* item = GetItem(field.row, field.column);
            if (!item->IsEditable()) {
                continue;
            }
            ASSERT(!isIndexHidden(item->GetIndex()));
            const QModelIndex index = item->GetIndex();
            const auto* delegate = qobject_cast<const ItemDelegate*>(itemDelegateForIndex(index));
            const QVariant value = delegate != nullptr ? delegate->FromText(field.text, index) : QVariant(field.text);
            if (value.isValid()) {
                item->SetData(value, Qt::EditRole);
            }
            lastRow = std::max(lastRow, field.row);
            lastColumn = std::max(lastColumn, field.column);
        }
    }
    ReportBlock(start.row(), lastRow, start.column(), lastColumn);
    selectionModel()->select(QItemSelection(m_model->index(start.row(), start.column()),
                                            m_model->index(lastRow, lastColumn)),
                             QItemSelectionModel::ClearAndSelect);
}

QString TableWidget::MakeCellRefusalText(int row, int column, const QString& text) const
{
    QString rowTitle = model()->headerData(row, Qt::Vertical).toString();
    if (rowTitle.isEmpty()) {
        rowTitle = QString::number(row + 1);
    }
    const QString columnTitle = model()->headerData(column, Qt::Horizontal).toString();
    return tr("The cell \"%1\" in row %2 cannot take \"%3\".").arg(columnTitle, rowTitle, text);
}

void TableWidget::commitData(QWidget* editor)
{
    // A click into a selection opens an editor on the cell: leaving it as it came writes nothing.
    if (editor == nullptr || !ItemDelegate::IsEditorChanged(*editor)) {
        return;
    }
    const QModelIndexList selected = selectedIndexes();
    QModelIndex own = currentIndex();
    if (indexWidget(own) != editor) {
        const auto found = std::find_if(selected.begin(), selected.end(), [this, editor](const QModelIndex& index) {
            return indexWidget(index) == editor;
        });
        own = found != selected.end() ? *found : QModelIndex();
    }
    if (!own.isValid() || !selected.contains(own)) {
        // An editor outside the selection writes its own cell alone.
        QAbstractItemView::commitData(editor);
        return;
    }
    // The value goes down the editor's column alone: a row selected whole keeps its other
    // cells, so a start date never lands in the finish beside it. An entry row takes only
    // what is typed into itself.
    Block block;
    {
        const utils::ScopedValueRollback committing(m_committing, true);
        // The cells written before one refuses get their values back: none shows what no
        // object took.
        std::vector<std::pair<QPersistentModelIndex, QVariant>> written;
        for (const QModelIndex& index : selected) {
            if (!index.isValid() || index.column() != own.column() ||
                !index.model()->flags(index).testFlag(Qt::ItemIsEditable) ||
                (index.row() != own.row() && IsEntryRow(index.row()))) {
                continue;
            }
            if (QAbstractItemDelegate* delegate = itemDelegateForIndex(index)) {
                written.emplace_back(index, index.data(Qt::EditRole));
                editor->removeEventFilter(delegate);
                delegate->setModelData(editor, model(), index);
                editor->installEventFilter(delegate);
            }
            // A refused entry puts the editor back as it was loaded: no cell takes it.
            if (ItemDelegate::WasRefused(*editor)) {
                for (const auto& [cell, value] : written) {
                    if (cell.isValid()) {
                        model()->setData(cell, value, Qt::EditRole);
                    }
                }
                block = Block();
                break;
            }
            block.Add(index);
        }
    }
    if (!block.IsEmpty()) {
        ReportBlock(block.firstRow, block.lastRow, block.firstColumn, block.lastColumn);
    }
}

bool TableWidget::OnToggled(const QModelIndex& index, bool value)
{
    Block block;
    {
        const utils::ScopedValueRollback committing(m_committing, true);
        QModelIndexList cells = selectedIndexes();
        if (!cells.contains(index)) {
            cells = {index};
        }
        for (const QModelIndex& cell : cells) {
            // As a typed value, the toggle goes down its own column only.
            if (!cell.isValid() || cell.column() != index.column() ||
                !cell.model()->flags(cell).testFlag(Qt::ItemIsEditable)) {
                continue;
            }
            const auto* delegate = qobject_cast<const ItemDelegate*>(itemDelegateForIndex(cell));
            if (delegate == nullptr || !IsBoolType(delegate->GetValueType(cell))) {
                continue;
            }
            block.Add(cell);
            m_model->setData(cell, QVariant(value), Qt::EditRole);
        }
    }
    if (!block.IsEmpty()) {
        ReportBlock(block.firstRow, block.lastRow, block.firstColumn, block.lastColumn);
    }
    return true;
}

bool TableWidget::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        switch (keyEvent->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Insert:
        case Qt::Key_Delete: event->accept(); break;
        default:
            if (keyEvent->matches(QKeySequence::Copy) || keyEvent->matches(QKeySequence::Cut) ||
                keyEvent->matches(QKeySequence::Paste)) {
                event->accept();
            }
            break;
        }
    }
    return QAbstractItemView::event(event);
}

void TableWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab: StepCurrentCell(ItemDelegate::NEXT_COLUMN); return;
    case Qt::Key_Backtab: StepCurrentCell(ItemDelegate::PREVIOUS_COLUMN); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        StepCurrentCell(event->modifiers().testFlag(Qt::ShiftModifier) ? ItemDelegate::PREVIOUS_ROW
                                                                        : ItemDelegate::NEXT_ROW);
        return;
    case Qt::Key_Insert: Q_EMIT InsertPressed(); return;
    case Qt::Key_Delete: Q_EMIT DeletePressed(); return;
    default: break;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        CutToClipboard();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        return;
    }
    QAbstractItemView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: m_anchorIndex = currentIndex(); break;
    default: break;
    }
}

void TableWidget::MoveCurrentCell(int step)
{
    StepCurrentCell(step);
}

void TableWidget::StepCurrentCell(int step)
{
    if (GetRowCount() == 0 || GetColumnCount() == 0) {
        return;
    }
    switch (step) {
    case ItemDelegate::NEXT_COLUMN: setCurrentIndex(moveCursor(MoveRight, Qt::NoModifier)); break;
    case ItemDelegate::PREVIOUS_COLUMN: setCurrentIndex(moveCursor(MoveLeft, Qt::NoModifier)); break;
    case ItemDelegate::PREVIOUS_ROW: setCurrentIndex(moveCursor(MoveUp, Qt::NoModifier)); break;
    case ItemDelegate::NEXT_ROW: {
        const QModelIndex current = currentIndex();
        setCurrentIndex(current.isValid() && m_anchorIndex.isValid()
                            ? m_model->index(current.row(), m_anchorIndex.column())
                            : QModelIndex());
        setCurrentIndex(moveCursor(MoveDown, Qt::NoModifier));
        break;
    }
    default: break;
    }
}

QModelIndex TableWidget::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (!modifiers.testFlag(Qt::ControlModifier)) {
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    int rowStep = 0;
    int columnStep = 0;
    switch (cursorAction) {
    case MoveHome: return m_model->index(0, 0);
    case MoveEnd: return m_model->index(GetRowCount() - 1, GetColumnCount() - 1);
    case MoveUp: rowStep = -1; break;
    case MoveDown: rowStep = 1; break;
    case MoveLeft: columnStep = -1; break;
    case MoveRight: columnStep = 1; break;
    default: return QTableView::moveCursor(cursorAction, modifiers);
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    bool searching = IsEmptyCell(current);
    QModelIndex previous = current;
    for (;;) {
        const QModelIndex next = m_model->index(previous.row() + rowStep, previous.column() + columnStep);
        if (!next.isValid()) {
            return previous;
        }
        const bool empty = IsEmptyCell(next);
        if (searching) {
            if (!empty) {
                return next;
            }
            previous = next;
        } else if (!empty) {
            previous = next;
        } else if (previous == current) {
            searching = true;
            previous = next;
        } else {
            return previous;
        }
    }
}

QItemSelectionModel::SelectionFlags TableWidget::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    if (event != nullptr) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            const auto* delegate = qobject_cast<const ItemDelegate*>(itemDelegateForIndex(index));
            const QPoint point = static_cast<const QMouseEvent*>(event)->position().toPoint();
            if (delegate != nullptr && index.isValid() &&
                delegate->GetCheckRect(visualRect(index), index).contains(point)) {
                return QItemSelectionModel::NoUpdate;
            }
            break;
        }
        case QEvent::KeyPress: {
            const auto* keyEvent = static_cast<const QKeyEvent*>(event);
            if (keyEvent->modifiers().testFlag(Qt::ControlModifier)) {
                switch (keyEvent->key()) {
                case Qt::Key_Home:
                case Qt::Key_End:
                case Qt::Key_Left:
                case Qt::Key_Up:
                case Qt::Key_Right:
                case Qt::Key_Down: return QItemSelectionModel::ClearAndSelect;
                default: break;
                }
            }
            break;
        }
        default: break;
        }
    }
    return QAbstractItemView::selectionCommand(index, event);
}

bool TableWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // One gesture does one thing: the double click that opened a dialog opens no editor.
    if (trigger == DoubleClicked && std::exchange(m_doubleClickTaken, false)) {
        return false;
    }
    if (trigger != SelectedClicked || !editTriggers().testFlag(SelectedClicked)) {
        // A key, a double click or the program opens the editor now, and a press or a new
        // current cell ends the click's wait.
        m_clickEditTimer->stop();
        return QTableView::edit(index, trigger, event);
    }
    // Qt waits out a double click before a click on a selected cell opens its editor, and
    // drops the keys typed meanwhile; this wait lets a key open the editor with itself.
    const QPersistentModelIndex cell(index);
    // The click goes to the delegate first, as with Qt's wait: a check box takes it.
    if (QTableView::edit(index, NoEditTriggers, event)) {
        return true;
    }
    // The release of a double click's second press opens nothing more.
    if (std::exchange(m_doubleClicked, false) || !cell.isValid() || state() == EditingState ||
        !selectionModel()->isSelected(cell) || !model()->flags(cell).testFlag(Qt::ItemIsEditable) ||
        !model()->flags(cell).testFlag(Qt::ItemIsEnabled)) {
        return false;
    }
    m_clickedCell = cell;
    m_clickEditTimer->start(QApplication::doubleClickInterval());
    return true;
}

void TableWidget::OpenClickedCellEditor()
{
    const QModelIndex cell = std::exchange(m_clickedCell, QPersistentModelIndex());
    // Not for a cell left in the meantime, or for a table the user has left.
    if (cell.isValid() && cell == currentIndex() && hasFocus()) {
        QTableView::edit(cell, AllEditTriggers, nullptr);
    }
}

void TableWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        hint = QAbstractItemDelegate::NoHint;
    }
    QAbstractItemView::closeEditor(editor, hint);
}

}  // namespace mw::gui
