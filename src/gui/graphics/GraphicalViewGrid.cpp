// The grid side of a graphical view: the table that forwards to the view's grid hooks, the
// redirection of font and clipboard commands, sorting, and find and replace.

#include <algorithm>
#include <set>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRegularExpression>

#include "domain/core/Object.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/graphics/GraphicalView.h"
#include "gui/graphics/GraphicalViewTable.h"
#include "gui/services/ActionManager.h"
#include "gui/services/ContextManager.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

// Ties the grid's table to its GraphicalView and decides whether a command goes to the table or to
// the scene. The table passes edits, header events and key presses on to hooks of the view, whose
// versions here do nothing. Gaining focus adds the "Grid" context, which IsGridActive reads to
// direct font and clipboard commands. Find and replace go by m_grid alone: with a table they work
// on it, without one on the names of the objects in m_objectItems. Between BeginUpdate and
// EndUpdate, m_updating keeps selection changes from reaching the view.
const QString kGridLabelContext = QStringLiteral("Grid");

/// The match kinds of the low four bits of Qt::MatchFlags that find and replace know.
enum class MatchKind { Exact, Contains, StartsWith, EndsWith, None };

// The mask drops option bits such as case sensitivity and wrapping: Contains with both set is 1 +
// 16 + 32 = 49, and 49 & 0xF is 1 again. Exact match (0) and fixed string (8) are treated alike.
// Regular expressions and wildcards fall to None, which matches no name in the scene.
MatchKind GetMatchKind(Qt::MatchFlags flags)
{
    switch (static_cast<int>(flags) & 0xF) {
    case 0:
    case 8: return MatchKind::Exact;
    case 1: return MatchKind::Contains;
    case 2: return MatchKind::StartsWith;
    case 3: return MatchKind::EndsWith;
    default: return MatchKind::None;
    }
}

// Case is ignored unless MatchCaseSensitive is set. With Contains an empty text matches every
// name, whereas ReplaceInScene leaves names alone for it.
bool Matches(const QString& name, const QString& text, Qt::MatchFlags flags)
{
    const Qt::CaseSensitivity cs = flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    switch (GetMatchKind(flags)) {
    case MatchKind::Exact: return name.compare(text, cs) == 0;
    case MatchKind::Contains: return name.contains(text, cs);
    case MatchKind::StartsWith: return name.startsWith(text, cs);
    case MatchKind::EndsWith: return name.endsWith(text, cs);
    case MatchKind::None: break;
    }
    return false;
}

}  // namespace

// --- the table ---

GraphicalView::Table::Table(GraphicalView& view) : KernelTableWidget(QStringList(), &view), m_view(view)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    m_newRow = true;
    m_autoUpdate = false;
    m_printLastColumn = false;
    // With the custom policy the headers emit customContextMenuRequested instead of handling the
    // event themselves; the menu connections below depend on it.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    SetColumnsResizable(true);

    // Each of these slots runs behind the barrier, because an exception must not escape into Qt's
    // signal delivery.
    connect(this, &TableWidget::Expanded, this,
            [this](int row) { RunBehindBarrier([&] { m_view.ExpandGridRow(row); }); });
    connect(this, &TableWidget::Collapsed, this,
            [this](int row) { RunBehindBarrier([&] { m_view.CollapseGridRow(row); }); });
    connect(this, &TableWidget::ColumnResizeEnded, this,
            [this](int column) { RunBehindBarrier([&] { m_view.OnGridColumnResized(column); }); });
    connect(this, &TableWidget::RowResizeEnded, this,
            [this](int row) { RunBehindBarrier([&] { m_view.OnGridRowResized(row); }); });
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& position) { RunBehindBarrier([&] { m_view.ShowColumnHeaderMenu(position); }); });
    connect(verticalHeader(), &QHeaderView::customContextMenuRequested, this,
            [this](const QPoint& position) { RunBehindBarrier([&] { m_view.ShowRowHeaderMenu(position); }); });
    // sectionMoved reports the logical index first. It is dropped here, and the hooks receive the
    // old and the new visual position.
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        RunBehindBarrier([&] { m_view.OnGridColumnMoved(from, to); });
    });
    connect(verticalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        RunBehindBarrier([&] { m_view.OnGridRowMoved(from, to); });
    });
}

GraphicalView::Table::~Table() = default;

void GraphicalView::Table::BeginUpdate()
{
    // Set before the base class begins and cleared only after it has ended, so selection changes
    // raised inside either call count as part of the rebuild.
    m_updating = true;
    KernelTableWidget::BeginUpdate();
}

void GraphicalView::Table::EndUpdate()
{
    // Restoring the selection reports changes; they belong to the rebuild, not to the user.
    KernelTableWidget::EndUpdate();
    m_updating = false;
}

void GraphicalView::Table::focusInEvent(QFocusEvent* event)
{
    // The context has to be in place before UpdatePasteAction runs: that asks IsGridActive, which
    // without it would apply the rule for the view's own objects.
    ContextManager::Instance().AddContext(kGridLabelContext);
    KernelTableWidget::focusInEvent(event);
    // Paste goes to the grid now.
    RunBehindBarrier([this] { m_view.UpdatePasteAction(); });
}

void GraphicalView::Table::contextMenuEvent(QContextMenuEvent* event)
{
    // A mouse click opens the menu at the cursor. For the keyboard the cursor may be anywhere, so
    // the view supplies a point, converted to global coordinates.
    const QPoint position = event->reason() == QContextMenuEvent::Mouse
                                ? QCursor::pos()
                                : m_view.mapToGlobal(m_view.GetContextMenuPosition());
    RunBehindBarrier([&] {
        // m_gridMenu is true only while ShowContextMenu runs; the rollback restores the former
        // value even if that throws.
        const utils::ScopedValueRollback fromGrid(m_view.m_gridMenu, true);
        m_view.ShowContextMenu(position);
    });
}

void GraphicalView::Table::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Called during a rebuild too, since the base class repaints the cells whose selection
    // changed. Only the reports to the view are held back.
    KernelTableWidget::selectionChanged(selected, deselected);
    if (!m_updating) {
        RunBehindBarrier([this] {
            m_view.UpdateGridActions();
            // Paste and the cells' sums follow the cells, whether or not their objects changed.
            m_view.UpdatePasteAction();
            m_view.UpdateCellStatistics();
        });
    }
}

void GraphicalView::Table::Update() {}

void GraphicalView::Table::OnDeletePressed()
{
    m_view.OnGridDelete();
}

void GraphicalView::Table::OnItemChanged(int row, int column)
{
    m_view.OnGridEdit(row, column);
}

void GraphicalView::Table::OnItemRangeChanged(int top, int bottom, int left, int right)
{
    try {
        m_view.OnGridModify(top, bottom, left, right);
    } catch (...) {
        // The failed edit went back with its transaction: the cells it wrote, and a row it
        // began for a new object, show the objects again.
        m_view.ScheduleRefresh();
        // Rethrown so that the caller still learns of the failure; scheduling the refresh does not
        // count as handling it.
        throw;
    }
}

// Either side can declare a row an entry row. The view's default answer is false, which leaves the
// decision to the base table.
bool GraphicalView::Table::IsEntryRow(int row) const
{
    return KernelTableWidget::IsEntryRow(row) || m_view.IsGridEntryRow(row);
}

void GraphicalView::Table::OnInsertPressed(int)
{
    m_view.OnGridInsert();
}

// --- grid hooks: nothing to do without a grid view above ---

void GraphicalView::OnGridEdit(int, int) {}
void GraphicalView::OnGridModify(int, int, int, int) {}
void GraphicalView::OnGridInsert() {}
void GraphicalView::OnGridDelete() {}
void GraphicalView::UpdateGridActions() {}

bool GraphicalView::IsGridEntryRow(int) const
{
    return false;
}
void GraphicalView::ExpandGridRow(int) {}
void GraphicalView::CollapseGridRow(int) {}
void GraphicalView::ShowColumnHeaderMenu(const QPoint&) {}
void GraphicalView::ShowRowHeaderMenu(const QPoint&) {}
void GraphicalView::OnGridColumnResized(int) {}
void GraphicalView::OnGridRowResized(int) {}
void GraphicalView::OnGridColumnMoved(int, int) {}
void GraphicalView::OnGridRowMoved(int, int) {}
// With these empty versions a font or fill command aimed at an active grid has no effect; it does
// not fall through to DocumentView.
void GraphicalView::SetGridFontBold(bool) {}
void GraphicalView::SetGridFontItalic(bool) {}
void GraphicalView::SetGridFontUnderline(bool) {}
void GraphicalView::SetGridFontFamily(const QString&) {}
void GraphicalView::SetGridFontSize(int) {}
void GraphicalView::SetGridFontColor(const QColor&) {}
void GraphicalView::SetGridFillColor(const QColor&) {}

// Needs both a table and the context that the table adds on focus. The null test lets OnCopy,
// OnCut and OnPaste use m_grid without a check of their own.
bool GraphicalView::IsGridActive() const
{
    return m_grid != nullptr && ContextManager::Instance().GetActiveContexts().count(kGridLabelContext) != 0;
}

// --- font and clipboard redirection ---

void GraphicalView::SetFontBold(bool bold)
{
    // A command reaches either the grid or the view, never both. The other font, fill and
    // clipboard commands below choose in the same way.
    IsGridActive() ? SetGridFontBold(bold) : DocumentView::SetFontBold(bold);
}

void GraphicalView::SetFontItalic(bool italic)
{
    IsGridActive() ? SetGridFontItalic(italic) : DocumentView::SetFontItalic(italic);
}

void GraphicalView::SetFontUnderline(bool underline)
{
    IsGridActive() ? SetGridFontUnderline(underline) : DocumentView::SetFontUnderline(underline);
}

void GraphicalView::SetFontFamily(const QString& family)
{
    IsGridActive() ? SetGridFontFamily(family) : DocumentView::SetFontFamily(family);
}

void GraphicalView::SetFontSize(int size)
{
    IsGridActive() ? SetGridFontSize(size) : DocumentView::SetFontSize(size);
}

void GraphicalView::SetFontColor(const QColor& color)
{
    IsGridActive() ? SetGridFontColor(color) : DocumentView::SetFontColor(color);
}

void GraphicalView::SetFillColor(const QColor& color)
{
    IsGridActive() ? SetGridFillColor(color) : DocumentView::SetFillColor(color);
}

void GraphicalView::OnCopy()
{
    IsGridActive() ? m_grid->CopyToClipboard() : DocumentView::OnCopy();
}

void GraphicalView::OnCut()
{
    IsGridActive() ? m_grid->CutToClipboard() : DocumentView::OnCut();
}

void GraphicalView::OnPaste()
{
    IsGridActive() ? m_grid->PasteFromClipboard() : DocumentView::OnPaste();
}

void GraphicalView::UpdateEditActions()
{
    DocumentView::UpdateEditActions();
    // Runs after the base class so that the rule for the grid has the last word on Paste.
    UpdatePasteAction();
}

void GraphicalView::UpdatePasteAction()
{
    // Paste is a single shared action, so only the active view may set its state.
    if (!IsActiveView()) {
        return;
    }
    if (!IsGridActive()) {
        ActionManager::GetInstance()->SetEnabled(QStringLiteral("Paste"), !GetClipboard().empty());
        return;
    }
    // The grid pastes text, from the top left cell of its selection on; objects on the view's
    // clipboard are not its to paste. Without such a cell a paste would do nothing.
    const QClipboard* clipboard = QApplication::clipboard();
    const QItemSelectionModel* selection = m_grid->selectionModel();
    // Only the top left cell of the first selected range is tested. If it is read-only, Paste
    // stays disabled even with text on the clipboard and editable cells further on.
    const bool target = selection != nullptr && !selection->selection().isEmpty() &&
                        selection->selection().first().topLeft().flags().testFlag(Qt::ItemIsEditable);
    ActionManager::GetInstance()->SetEnabled(QStringLiteral("Paste"),
                                             target && clipboard != nullptr && !clipboard->text().isEmpty());
}

// --- sorting, find and replace ---

namespace {

void SortSelectedRows(GraphicalView::Table* grid, Qt::SortOrder order)
{
    if (grid == nullptr) {
        return;
    }
    // The set reduces several selected cells of a row to one entry and puts the rows in ascending
    // order: cells (5, 0), (2, 1) and (5, 1) give rows 2 and 5.
    std::set<int> rows;
    for (const QModelIndex& index : grid->GetSelectedIndexes()) {
        rows.insert(index.row());
    }
    // The current column supplies the sort key, wherever the selected cells lie. Without a
    // selection the list of rows is empty.
    grid->SortByColumn(grid->GetCurrentColumn(), order, std::vector<int>(rows.begin(), rows.end()));
}

}  // namespace

void GraphicalView::SortAscending()
{
    SortSelectedRows(m_grid, Qt::AscendingOrder);
}

void GraphicalView::SortDescending()
{
    SortSelectedRows(m_grid, Qt::DescendingOrder);
}

void GraphicalView::FindNext(const QString& text, Qt::MatchFlags flags)
{
    // An existing table takes the search whether or not it has the focus, unlike the clipboard
    // commands, which ask IsGridActive.
    if (m_grid != nullptr) {
        m_grid->FindNext(text, flags);
    } else {
        FindInScene(text, flags, 1);
    }
}

void GraphicalView::FindPrevious(const QString& text, Qt::MatchFlags flags)
{
    if (m_grid != nullptr) {
        m_grid->FindPrevious(text, flags);
    } else {
        FindInScene(text, flags, -1);
    }
}

void GraphicalView::Replace(const QString& text, const QString& replacement, Qt::MatchFlags flags)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    if (m_grid != nullptr) {
        m_grid->ReplaceNext(text, replacement, flags);
    } else {
        ReplaceInScene(text, replacement, flags, false);
    }
    transaction.Commit(tr("Replace"));
}

void GraphicalView::ReplaceAll(const QString& text, const QString& replacement, Qt::MatchFlags flags)
{
    // One transaction encloses the whole replacement, so it is committed as a unit however many
    // names change. An exception on the way skips the Commit.
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    if (m_grid != nullptr) {
        m_grid->ReplaceAll(text, replacement, flags);
    } else {
        ReplaceInScene(text, replacement, flags, true);
    }
    transaction.Commit(tr("Replace all"));
}

// Selects the next object whose name matches, in place of the current selection. If none matches,
// the selection stays as it was.
void GraphicalView::FindInScene(const QString& text, Qt::MatchFlags flags, int direction)
{
    std::vector<domain::Object*> objects;
    objects.reserve(m_objectItems.size());
    for (const auto& [object, items] : m_objectItems) {
        objects.push_back(const_cast<domain::Object*>(object));
    }
    // Sorting gives the search an order that does not depend on how m_objectItems is arranged.
    // Reversing it for a negative direction lets the same forward loop search backwards.
    std::sort(objects.begin(), objects.end(), domain::Object::Less());
    if (direction < 0) {
        std::reverse(objects.begin(), objects.end());
    }
    std::size_t start = 0;
    const auto selected =
        std::find_if(objects.begin(), objects.end(), [this](const domain::Object* object) { return IsSelected(object); });
    if (selected != objects.end() && std::next(selected) != objects.end()) {
        // Starts just past the first selected object, or the same match would be found again. With
        // A, B, C, D and B selected, a forward search starts at index 2, C. Backwards the list is
        // D, C, B, A, and the search starts at index 3, A.
        start = static_cast<std::size_t>(std::distance(objects.begin(), selected)) + 1;
    }
    const auto search = [&](std::size_t from) -> domain::Object* {
        for (std::size_t i = from; i < objects.size(); ++i) {
            if (Matches(QString::fromStdString(objects[i]->GetName()), text, flags)) {
                return objects[i];
            }
        }
        return nullptr;
    };
    domain::Object* found = search(start);
    // The second pass covers the list from its beginning, so with wrapping the selected object is
    // found again if it is the sole match.
    if (found == nullptr && flags.testFlag(Qt::MatchWrap)) {
        found = search(0);
    }
    if (found != nullptr) {
        SetSelection(ObjectSet{found});
    }
}

// Renames either every object in the scene or just the selected one, and in the second case moves
// on to the next match. Repeated calls thus step through the matches, each replacing in the object
// that the previous search selected.
void GraphicalView::ReplaceInScene(const QString& text, const QString& replacement, Qt::MatchFlags flags, bool all)
{
    std::vector<domain::Object*> targets;
    if (all) {
        for (const auto& [object, items] : m_objectItems) {
            targets.push_back(const_cast<domain::Object*>(object));
        }
        std::sort(targets.begin(), targets.end(), domain::Object::Less());
    } else if (GetSelection().size() == 1 && m_objectItems.count(*GetSelection().begin()) != 0) {
        // Reached only when exactly one object is selected and it has items in this scene.
        // Otherwise there is no target, and a single replacement merely searches on.
        targets.push_back(*GetSelection().begin());
    }
    // Escaping makes special characters literal: "A.1" does not match "AB1".
    const QString escaped = QRegularExpression::escape(text);
    QString pattern;
    // The anchors express the match kind. Replacing "Pit" by "Dump" turns "Pit Pit 1" into "Dump
    // Pit 1" with StartsWith but into "Dump Dump 1" with Contains, because QString::replace
    // changes every match in the name.
    switch (GetMatchKind(flags)) {
    case MatchKind::Exact: pattern = QStringLiteral("^") + escaped + QStringLiteral("$"); break;
    case MatchKind::Contains: pattern = escaped; break;
    case MatchKind::StartsWith: pattern = QStringLiteral("^") + escaped; break;
    case MatchKind::EndsWith: pattern = escaped + QStringLiteral("$"); break;
    case MatchKind::None: break;
    }
    const QRegularExpression expression(pattern, flags.testFlag(Qt::MatchCaseSensitive)
                                                     ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
    for (domain::Object* object : targets) {
        QString name = QString::fromStdString(object->GetName());
        // An empty text would match everywhere; it and the unknown kinds leave names alone.
        if (!pattern.isEmpty() && !text.isEmpty()) {
            name.replace(expression, replacement);
        }
        object->name.Set(name.toStdString());
    }
    // Comes after the renaming, so the search compares names as they now stand.
    if (!all) {
        FindNext(text, flags);
    }
}

}  // namespace mw::gui
