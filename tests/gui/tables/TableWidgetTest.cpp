/*
 * Drives a TableWidget through its own methods, its model, the clipboard and simulated keys and
 * mouse, and checks cells, signals, selection, hierarchy and section sizes. The fixture gives each
 * of its tests a new table, and its helpers turn cells, selection, hidden rows and the current
 * cell into short texts that one comparison can check. Signal tests attach their spies after the
 * setup, so the counts hold just the changes under test. The size tests build two equal tables
 * instead and compare a batch fit with fitting one section at a time or with Qt's own fit.
 */
#include <functional>
#include <numeric>
#include <set>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "shell/ModalAnswerer.h"
#include "gui/tables/StandardItem.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/tables/TableWidget.h"
#include "gui/widgets/ItemEditorFactory.h"

namespace mw::gui {
namespace {

// An empty cell still adds its comma, so the number of fields is also the number of rows. The
// texts come from ToString, which writes a bool as "Yes" or "No".
QString Cells(const TableWidget& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.GetRowCount(); ++row) {
        texts.append(ToString(table.GetData(row, column)));
    }
    return texts.join(QLatin1Char(','));
}

// The view promises no order for its selected indexes, so they are sorted by row, then column. Row
// and column are joined without a separator, which stays unambiguous as long as both have one
// digit.
QString Selection(const TableWidget& table)
{
    QModelIndexList indexes = table.GetSelectedIndexes();
    std::sort(indexes.begin(), indexes.end());
    QStringList cells;
    for (const QModelIndex& index : indexes) {
        cells.append(QStringLiteral("%1%2").arg(index.row()).arg(index.column()));
    }
    return cells.join(QLatin1Char(' '));
}

// The table is a member, so tests built on this fixture share no cells, selection or collapsed
// rows.
class TableWidgetTest : public ::testing::Test {
protected:
    TableWidgetTest()
    {
        // The default factory is global to the process. Qt takes ownership of it and deletes the
        // one set before, so setting a new one for each test does not pile them up.
        QItemEditorFactory::setDefaultFactory(new ItemEditorFactory);
        m_table.resize(600, 400);
    }

    /// `rows` x `columns` of texts "rc", columns typed as text.
    void FillTexts(int rows, int columns)
    {
        // Columns get their count and type first; the rows need no count, because SetData adds the
        // ones it writes to.
        m_table.SetColumnCount(columns);
        for (int column = 0; column < columns; ++column) {
            m_table.SetColumnType(column, QMetaType::QString);
        }
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                m_table.SetData(row, column, QStringLiteral("%1%2").arg(row).arg(column));
            }
        }
    }

    /// The tree 0 { 1 { 2 }, 3 }, 4 with a hierarchy column 1.
    void FillTree()
    {
        FillTexts(5, 2);
        for (int row = 0; row < 5; ++row) {
            // Level and child flag start as 0 and false for each row. They are not filled in here:
            // once the parents are set, row 1 reads back as level 1 with children.
            m_table.SetItemData(row, 1, HierarchyItem{QStringLiteral("h%1").arg(row), 0, false, true});
        }
        m_table.SetRowParent(1, 0);
        m_table.SetRowParent(2, 1);
        m_table.SetRowParent(3, 0);
        m_table.SetColumnType(1, qMetaTypeId<HierarchyItem>());
    }

    // One character per row, x for hidden and a dot for shown, so "..x.." means that row 2 alone
    // is hidden.
    QString Hidden() const
    {
        QString rows;
        for (int row = 0; row < m_table.GetRowCount(); ++row) {
            rows += m_table.isRowHidden(row) ? QLatin1Char('x') : QLatin1Char('.');
        }
        return rows;
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&m_table, key, modifiers);
    }

    // Row and column in one text; "-1-1" means there is no current cell.
    QString Current() const
    {
        return QStringLiteral("%1%2").arg(m_table.GetCurrentRow()).arg(m_table.GetCurrentColumn());
    }

    TableWidget m_table;
};

TEST_F(TableWidgetTest, CellsGrowTheTableOnWriteOnly)
{
    m_table.SetColumnCount(3);
    // Reading beyond the last row gives an invalid value and adds nothing, while the write to row
    // 5 below makes six rows.
    EXPECT_FALSE(m_table.GetData(4, 1).isValid());
    EXPECT_EQ(m_table.GetRowCount(), 0);
    m_table.SetData(5, 2, 7.5);
    EXPECT_EQ(m_table.GetRowCount(), 6);
    // SetData without a role stores the value a second time under UserRole + 1. An edit through
    // the model leaves that copy alone, so the value as first set stays readable.
    EXPECT_EQ(m_table.GetData(5, 2, Qt::UserRole + 1), QVariant(7.5));
    // A user's edit changes only the edit value.
    m_table.GetModel().setData(m_table.GetModel().index(5, 2), 9.0, Qt::EditRole);
    EXPECT_EQ(m_table.GetData(5, 2), QVariant(9.0));
    EXPECT_EQ(m_table.GetData(5, 2, Qt::UserRole + 1), QVariant(7.5));
    // Row -1 addresses the column headers. Writing the header of column 4 widens the table from 3
    // to 5 columns.
    m_table.SetData(-1, 4, QStringLiteral("E"));
    EXPECT_EQ(m_table.GetColumnCount(), 5);
    EXPECT_EQ(m_table.GetModel().headerData(4, Qt::Horizontal).toString(), QStringLiteral("E"));
    m_table.SetBold(1, 1, true);
    m_table.SetItalic(1, 1, true);
    EXPECT_TRUE(m_table.IsBold(1, 1));
    EXPECT_TRUE(m_table.IsItalic(1, 1));
    EXPECT_FALSE(m_table.IsUnderline(1, 1));
    EXPECT_FALSE(m_table.IsBold(0, 0));
    // Size 0 stands for a cell that has no font size of its own.
    EXPECT_EQ(m_table.GetFontSize(0, 0), 0);
    EXPECT_EQ(m_table.GetValue<QString>(2, 2, QStringLiteral("none")), QStringLiteral("none"));
}

TEST_F(TableWidgetTest, ChangeSignalsReportEditValueChangesOnly)
{
    FillTexts(3, 3);
    QSignalSpy cells(&m_table, &TableWidget::ItemChanged);
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    // A new background is reported like a new value, once per cell and once per range.
    m_table.SetBackground(1, 2, Qt::red);
    EXPECT_EQ(cells.count(), 1);
    EXPECT_EQ(ranges.count(), 1);
    // FillTexts has already put "12" here, and writing an equal value reports nothing.
    m_table.SetData(1, 2, QStringLiteral("12"));
    EXPECT_EQ(cells.count(), 1);
    StandardItemModel& model = m_table.GetModel();
    Q_EMIT model.dataChanged(model.index(0, 0), model.index(0, 0), {Qt::FontRole});
    EXPECT_EQ(cells.count(), 1);
    // The block of 2 x 3 cells adds six cell signals to the one from the background, in row order,
    // but a single range signal.
    Q_EMIT model.dataChanged(model.index(0, 0), model.index(1, 2), {Qt::DisplayRole, Qt::EditRole});
    ASSERT_EQ(cells.count(), 7);
    QStringList order;
    for (int i = 1; i < 7; ++i) {
        order.append(QStringLiteral("%1%2").arg(cells.at(i).at(0).toInt()).arg(cells.at(i).at(1).toInt()));
    }
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("00 01 02 10 11 12"));
    ASSERT_EQ(ranges.count(), 2);
    // The arguments are first row, last row, first column, last column.
    EXPECT_EQ(ranges.at(1), (QList<QVariant>{0, 1, 0, 2}));
}

TEST_F(TableWidgetTest, AValueTypedIntoASelectedColumnThatOneCellRefusesLeavesEveryCellAsItWas)
{
    // A text cell takes "many", the number cell below it does not: the text is written
    // first, then the number refuses, and no cell may keep what the column refused.
    m_table.SetColumnCount(1);
    m_table.SetData(0, 0, QStringLiteral("few"));
    m_table.SetData(1, 0, 3.0);
    m_table.show();
    // Focus and editors need a window that is really on screen, so the test waits for it before
    // opening one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_table));
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    // The text cell is typed into, as a user types into the first of the selected cells.
    const QModelIndex typedInto = m_table.GetModel().index(0, 0);
    // Making a cell current replaces the selection, so the range is selected afterwards.
    m_table.setCurrentIndex(typedInto);
    m_table.SelectRange(0, 0, 1, 0, true);
    m_table.edit(typedInto);
    QWidget* editor = m_table.indexWidget(typedInto);
    ASSERT_NE(editor, nullptr);
    // The editor may be a line edit itself or a widget that holds one; both are accepted.
    auto* field = qobject_cast<QLineEdit*>(editor) != nullptr ? qobject_cast<QLineEdit*>(editor)
                                                               : editor->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("many"));
    // Installed before Return is pressed: a modal dialog opened while the key is handled would
    // otherwise wait for a user and the test would hang.
    test::ModalAnswerer answerer([](QWidget& modal) {
        modal.close();
        return true;
    });
    QTest::keyClick(field, Qt::Key_Return);
    QTest::qWait(50);
    // Read from the items: the model's getter could hide what a cell holds.
    const StandardItem* text = m_table.GetModel().GetItem(0, 0);
    const StandardItem* value = m_table.GetModel().GetItem(1, 0);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(text->GetData(Qt::EditRole).toString(), QStringLiteral("few"));
    // The type is checked besides the number, because a text "3" would also convert to 3.0.
    EXPECT_EQ(value->GetData(Qt::EditRole).userType(), QMetaType::Double);
    EXPECT_EQ(value->GetData(Qt::EditRole).toDouble(), 3.0);
    // The text cell was written and put back, so to listeners nothing has changed.
    EXPECT_EQ(ranges.count(), 0);
}

TEST_F(TableWidgetTest, RangeIsReportedWithoutCellReceivers)
{
    FillTexts(2, 2);
    // Nobody listens to ItemChanged in this test. The range signal must not depend on that.
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    m_table.GetModel().setData(m_table.GetModel().index(1, 1), QStringLiteral("new"));
    EXPECT_EQ(ranges.count(), 1);
}

TEST_F(TableWidgetTest, ColumnCountDropsAHierarchyColumnBeyondIt)
{
    FillTexts(2, 4);
    m_table.SetColumnType(3, qMetaTypeId<HierarchyItem>());
    // Setting the count it already has keeps the hierarchy column, as the collapse signal below
    // shows. Going down to 3 removes column 3, and Collapse then does nothing.
    m_table.SetColumnCount(4);
    QSignalSpy collapsed(&m_table, &TableWidget::Collapsed);
    m_table.Collapse(0);
    EXPECT_EQ(collapsed.count(), 1);
    m_table.SetColumnCount(3);
    m_table.Collapse(1);
    EXPECT_EQ(collapsed.count(), 1);
    // Row 0 was collapsed above, but without a hierarchy column it counts as expanded again.
    EXPECT_TRUE(m_table.IsExpanded(0));
}

TEST_F(TableWidgetTest, CollapsingHidesDescendantsAndKeepsCollapsedChildren)
{
    FillTree();
    EXPECT_EQ(Hidden(), QStringLiteral("....."));
    const auto tree = m_table.GetOptionalValue<HierarchyItem>(1, 1);
    ASSERT_TRUE(tree);
    EXPECT_EQ(*tree, (HierarchyItem{QStringLiteral("h1"), 1, true, true}));
    // Collapsing row 1 hides its child 2. Collapsing row 0 hides 1, 2 and 3, and row 4, a root of
    // its own, stays.
    m_table.Collapse(1);
    EXPECT_EQ(Hidden(), QStringLiteral("..x.."));
    m_table.Collapse(0);
    EXPECT_EQ(Hidden(), QStringLiteral(".xxx."));
    EXPECT_FALSE(m_table.GetOptionalValue<HierarchyItem>(0, 1)->expanded);
    QSignalSpy expanded(&m_table, &TableWidget::Expanded);
    m_table.Expand(0);
    // Row 2 stays hidden although row 0 is open again, because its direct parent 1 is still
    // collapsed.
    EXPECT_EQ(Hidden(), QStringLiteral("..x.."));
    m_table.Expand(0);
    // The second Expand finds the row open already and still signals.
    EXPECT_EQ(expanded.count(), 2);
    EXPECT_EQ(m_table.GetRowParent(2), 1);
    EXPECT_EQ(m_table.GetRowParent(4), -1);
    EXPECT_EQ(m_table.GetRowLevel(2), 2);
    // A collapsed row keeps its state when a row above it goes.
    m_table.RemoveRows(4, 1);
    m_table.InsertRow(0);
    // The new row 0 moved the collapsed row 1 to row 2, and its state moved along.
    EXPECT_FALSE(m_table.IsExpanded(2));
}

TEST_F(TableWidgetTest, HierarchyChecksItsArguments)
{
    FillTree();
    // A try block instead of EXPECT_THROW, because the message is checked too: it names the
    // condition that was broken.
    try {
        m_table.SetRowParent(2, 2);
        FAIL() << "no throw";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "row != parentRow");
    }
    m_table.SetRowParent(4, 3);
    // Row 4 is a child of row 3 and lands at the top, ahead of its parent. The first row then has
    // a level above 0, which the rebuild refuses.
    m_table.GetModel().moveRows({}, 4, 1, {}, 0);
    try {
        m_table.UpdateHierarchyItems();
        FAIL() << "no throw";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "level == 0");
    }
}

TEST_F(TableWidgetTest, ExpanderClickTogglesWithoutMovingTheCurrentCell)
{
    FillTree();
    m_table.show();
    m_table.SetCurrentCell(4, 0);
    const QModelIndex cell = m_table.GetModel().index(0, 1);
    const QRect rect = m_table.visualRect(cell);
    const auto* delegate = qobject_cast<ItemDelegate*>(m_table.itemDelegateForIndex(cell));
    // The delegate is asked where it draws the expander, so the click lands there whatever the
    // style. The second click goes to the far right of the same cell, past the expander, and moves
    // the current cell instead of toggling.
    const QRect decoration = delegate->GetDecorationRect(rect, cell);
    QTest::mouseClick(m_table.viewport(), Qt::LeftButton, {}, QPoint(decoration.right() - 4, decoration.center().y()));
    EXPECT_FALSE(m_table.IsExpanded(0));
    EXPECT_EQ(Current(), QStringLiteral("40"));
    QTest::mouseClick(m_table.viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 4, rect.center().y()));
    EXPECT_FALSE(m_table.IsExpanded(0));
    EXPECT_EQ(Current(), QStringLiteral("01"));
}

TEST_F(TableWidgetTest, UpdateBracketRestoresTheSelectionClippedToTheNewRows)
{
    FillTree();
    m_table.Collapse(0);
    m_table.SelectRange(1, 0, 3, 1, true);
    m_table.SelectRange(4, 0, 4, 0, true);
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    // The model is detached until EndUpdate, so the view and the spies see none of the writes in
    // between. The writes start from an empty table: three rows are written and three remain of
    // the five.
    m_table.BeginUpdate();
    EXPECT_EQ(m_table.model(), nullptr);
    for (int row = 0; row < 3; ++row) {
        m_table.SetData(row, 0, QStringLiteral("new"));
        m_table.SetItemData(row, 1, HierarchyItem{QStringLiteral("t"), 0, false, true});
    }
    m_table.SetRowParent(1, 0);
    m_table.EndUpdate();
    EXPECT_EQ(ranges.count(), 0);
    // The selection covered rows 1 to 3 and cell 4,0. Rows 3 and 4 are gone, so the cells of rows
    // 1 and 2 are what is left.
    EXPECT_EQ(Selection(m_table), QStringLiteral("10 11 20 21"));
    // Unlike the selection, the collapsed state of row 0 is not carried over.
    EXPECT_TRUE(m_table.IsExpanded(0));
    EXPECT_EQ(Hidden(), QStringLiteral("..."));
    m_table.GetModel().setData(m_table.GetModel().index(2, 0), QStringLiteral("edit"));
    EXPECT_EQ(ranges.count(), 1);
}

TEST_F(TableWidgetTest, AWrappingColumnGrowsItsRowsWhileTheTableDoesNotWrap)
{
    FillTexts(2, 2);
    m_table.setWordWrap(false);
    m_table.SetData(0, 0, QStringLiteral("a text that needs several lines in a narrow column"));
    m_table.SetColumnsResizable(true);
    m_table.setColumnWidth(0, 60);
    m_table.resizeRowToContents(0);
    // Measured before the column wraps, as the height of one line. Row 1 has a short text and must
    // still have that height afterwards.
    const int oneLine = m_table.rowHeight(0);
    m_table.SetColumnWordWrap(0, true);
    m_table.resizeRowToContents(0);
    EXPECT_GT(m_table.rowHeight(0), 2 * oneLine);
    m_table.resizeRowToContents(1);
    EXPECT_EQ(m_table.rowHeight(1), oneLine);
}

/// Cells whose size hints differ in every way the batch may confuse: fonts, line breaks, a
/// glyph from a fallback font, wrapped and unwrapped texts, check boxes, the placeholder.
void FillMixedCells(TableWidget& table)
{
    table.setWordWrap(false);
    table.SetColumnCount(4);
    table.SetColumnType(0, QMetaType::QString);
    table.SetColumnType(1, QMetaType::QString);
    table.SetColumnType(2, QMetaType::Bool);
    table.SetColumnType(3, QMetaType::QString);
    table.SetColumnsResizable(true);
    table.setColumnWidth(0, 60);
    table.SetColumnWordWrap(0, true);
    const QStringList texts{QStringLiteral("short"),
                            QStringLiteral("a text that needs several lines in a narrow column"),
                            QStringLiteral("one\ntwo\nthree"),
                            QStringLiteral("plain"),
                            QString::fromUtf8("\xe6\xbc\xa2\xe5\xad\x97 \xe2\x9c\x93"),
                            QStringLiteral("plain")};
    // Six rows: column 0 takes the text on odd rows and a single letter on even ones, and the
    // boxes of rows 0 and 3 are checked. So some rows get their height from the wrapping column
    // and others from column 1 or a large font.
    for (int row = 0; row < texts.size(); ++row) {
        table.SetData(row, 0, row % 2 == 0 ? QStringLiteral("a") : texts[row]);
        table.SetData(row, 1, texts[row]);
        table.SetData(row, 2, row % 3 == 0);
        table.SetData(row, 3, QStringLiteral("x"));
    }
    table.SetFontSize(3, 3, 30);
    table.SetBold(5, 1, true);
    table.SetFontSize(5, 1, 16);
    // The last row shows the placeholder in its empty editable cells.
    table.SetEditable(texts.size(), 0, true);
}

TEST(TableWidgetRowHeightsTest, FittingRowsTogetherGivesEachTheHeightOfFittingItAlone)
{
    QItemEditorFactory::setDefaultFactory(new ItemEditorFactory);
    // Both tables get the same cells; they differ only in how the rows are fitted, in one call or
    // one by one.
    TableWidget together;
    TableWidget alone;
    for (TableWidget* table : {&together, &alone}) {
        table->resize(600, 400);
        FillMixedCells(*table);
    }
    // Row headers taller than their cells: four lines, a large font; and numbers, a word.
    for (TableWidget* table : {&together, &alone}) {
        // Fills each row header with a number first; the lines after it replace or enlarge some of
        // them.
        table->NumberRows(0);
        table->SetData(2, -1, QStringLiteral("Header"));
        table->SetData(4, -1, QStringLiteral("one\ntwo\nthree\nfour"));
        table->SetFontSize(5, -1, 40);
    }
    std::vector<int> rows(static_cast<std::size_t>(together.GetRowCount()));
    std::iota(rows.begin(), rows.end(), 0);
    together.ResizeRowsToContents(rows);
    for (const int row : rows) {
        alone.resizeRowToContents(row);
    }
    // Collects the distinct heights. If the rows all came out alike, the comparison would prove
    // nothing.
    std::set<int> heights;
    for (const int row : rows) {
        EXPECT_EQ(together.rowHeight(row), alone.rowHeight(row)) << row;
        heights.insert(alone.rowHeight(row));
    }
    // The cells really differ: wrapping, line breaks and the large fonts each change a height.
    EXPECT_GE(heights.size(), 4U);
}

TEST(TableWidgetColumnWidthsTest, FittingColumnsTogetherGivesTheWidthsOfQtsOwnFit)
{
    QItemEditorFactory::setDefaultFactory(new ItemEditorFactory);
    TableWidget together;
    TableWidget alone;
    const QString wide = QStringLiteral("wide text");
    const QString x = QStringLiteral("x");
    // Each of the first columns repeats one text; the widest cell is one that lays out
    // otherwise (bold, a larger font, a check box beside the text, the placeholder of the
    // empty last row). The last two columns hold the repeated cells alone.
    for (TableWidget* table : {&together, &alone}) {
        table->resize(600, 400);
        table->SetColumnCount(8);
        const int rows = 41;
        for (int row = 0; row < rows; ++row) {
            table->SetData(row, 0, wide);
            // Rows 0, 7, 14 and so on up to 35 carry a longer text with its own number, so this
            // column does not simply repeat one text.
            table->SetData(row, 1, row % 7 == 0 ? QStringLiteral("some longer text %1").arg(row) : wide);
            table->SetData(row, 2, wide);
            table->SetData(row, 3, x);
            table->SetData(row, 4, QStringLiteral("wrapped words in a narrow column"));
            table->SetData(row, 5, x);
            table->SetData(row, 6, wide);
            table->SetData(row, 7, x);
        }
        // Each odd cell sits in a different row, so a fit that measures a repeated text once and
        // skips the rest would miss it.
        table->SetBold(31, 0, true);
        table->SetData(25, 2, static_cast<int>(Qt::Checked), Qt::CheckStateRole);
        table->SetFontSize(17, 3, 30);
        table->SetColumnWordWrap(4, true);
        table->setColumnWidth(4, 60);
        // An empty editable cell of the last row shows the placeholder.
        table->SetData(rows - 1, 5, QVariant());
    }
    together.ResizeColumnsToContents();
    // The two names differ in their first letter only: the capital one is the table's own method,
    // this one is Qt's.
    alone.resizeColumnsToContents();
    for (int column = 0; column < alone.GetColumnCount(); ++column) {
        EXPECT_EQ(together.columnWidth(column), alone.columnWidth(column)) << column;
    }
    // The odd cells really decide the widths.
    EXPECT_GT(alone.columnWidth(0), alone.columnWidth(6));
    EXPECT_GT(alone.columnWidth(3), alone.columnWidth(7));
    EXPECT_GT(alone.columnWidth(2), alone.columnWidth(6));
    EXPECT_GT(alone.columnWidth(5), alone.columnWidth(7));
}

TEST(TableWidgetRowHeightsTest, HeightsKeptByKeyFollowEachEditAsAFreshFitDoes)
{
    QItemEditorFactory::setDefaultFactory(new ItemEditorFactory);
    const QString longText = QStringLiteral("a text that needs several lines in a narrow column");
    // A named change, applied in the same way to both tables; the name appears in the message when
    // a check fails.
    struct Edit {
        const char* name;
        std::function<void(TableWidget&)> apply;
    };
    // Each entry alters something a row height depends on: text, width, wrapping, visibility,
    // font, value type or row header. The first changes nothing and checks that a second fit gives
    // the same heights.
    const std::vector<Edit> edits{
        {"none", [](TableWidget&) {}},
        {"wrapped text grows", [&](TableWidget& t) { t.SetData(3, 0, longText); }},
        {"wrapped text shrinks", [](TableWidget& t) { t.SetData(1, 0, QStringLiteral("a")); }},
        {"rows swap texts",
         [](TableWidget& t) {
             // Rows 1 and 2 exchange texts while their keys stay in place, so a height remembered
             // for a key alone would end up on the wrong row.
             const QVariant first = t.GetData(1, 1);
             t.SetData(1, 1, t.GetData(2, 1));
             t.SetData(2, 1, first);
         }},
        {"column wider", [](TableWidget& t) { t.setColumnWidth(0, 300); }},
        {"column narrower", [](TableWidget& t) { t.setColumnWidth(0, 30); }},
        {"wrapping off", [](TableWidget& t) { t.SetColumnWordWrap(0, false); }},
        {"column hidden", [](TableWidget& t) { t.setColumnHidden(0, true); }},
        {"cell font larger", [](TableWidget& t) { t.SetFontSize(1, 3, 30); }},
        {"cell font back", [](TableWidget& t) { t.SetFontSize(3, 3, 9); }},
        {"number for text", [](TableWidget& t) { t.SetData(2, 1, 3); }},
        {"row header of lines", [](TableWidget& t) { t.SetData(3, -1, QStringLiteral("one\ntwo\nthree")); }},
        {"table font", [](TableWidget& t) {
             QFont font = t.font();
             font.setPointSize(font.pointSize() + 8);
             t.setFont(font);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        // Both tables are new for each edit, so no edit builds on the one before.
        TableWidget kept;
        TableWidget fresh;
        for (TableWidget* table : {&kept, &fresh}) {
            table->resize(600, 400);
            FillMixedCells(*table);
            table->NumberRows(0);
        }
        std::vector<int> rows(static_cast<std::size_t>(kept.GetRowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        // The values are never read; the addresses of the elements serve as keys. The vector must
        // not grow while the keys are in use, since that could move the elements.
        std::vector<int> tags(rows.size());
        std::vector<const void*> keys;
        // Taken by reference: a copy would give the address of the loop variable for each row
        // instead of a key per row.
        for (const int& tag : tags) {
            keys.push_back(&tag);
        }
        // The first fit gives the table a chance to remember heights under the keys. After the
        // edit the same keys are passed again, and a height that no longer holds must not come
        // back.
        kept.ResizeRowsToContents(rows, keys);
        edit.apply(kept);
        edit.apply(fresh);
        kept.ResizeRowsToContents(rows, keys);
        for (const int row : rows) {
            fresh.resizeRowToContents(row);
        }
        for (const int row : rows) {
            EXPECT_EQ(kept.rowHeight(row), fresh.rowHeight(row)) << row;
        }
    }
}

TEST_F(TableWidgetTest, RowNumbersAndColumnLetters)
{
    // 28 columns reach past Z, so the step to two letters is covered: column 25 is Z and column 26
    // is AA.
    m_table.SetColumnCount(28);
    m_table.SetRowCount(3);
    m_table.NumberRows(0);
    m_table.LetterColumns(0);
    // Rows count from 1 when numbering starts at 0, so row 2 shows 3.
    EXPECT_EQ(m_table.GetData(2, -1), QVariant(3));
    EXPECT_EQ(m_table.GetData(-1, 2).toString(), QStringLiteral("C"));
    EXPECT_EQ(m_table.GetData(-1, 26).toString(), QStringLiteral("AA"));
}

TEST_F(TableWidgetTest, OneResizeDragGivesOneSignal)
{
    FillTexts(2, 3);
    m_table.SetColumnsResizable(true);
    m_table.show();
    QHeaderView* header = m_table.horizontalHeader();
    QSignalSpy ended(&m_table, &TableWidget::ColumnResizeEnded);
    // The last pixel of section 0 lies inside the grip that resizes it.
    const int border = header->sectionViewportPosition(1) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    for (int dx = 5; dx <= 30; dx += 5) {
        // The moves are built by hand so that they carry the left button as held, which is what
        // makes them a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(border + dx, y),
                         header->viewport()->mapToGlobal(QPointF(border + dx, y)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &move);
    }
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 30, y));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0);
    // After the drag this point lies well inside section 0, away from the grip: a click there
    // resizes nothing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(border - 20, y));
    EXPECT_EQ(ended.count(), 1);
}

// Clipboard and selection edits.

TEST_F(TableWidgetTest, CopyWritesTabsAndLinesFromTheLeftmostColumn)
{
    FillTexts(3, 3);
    m_table.SelectRange(0, 1, 0, 2, true);
    m_table.SelectRange(1, 1, 1, 1, true);
    m_table.CopyToClipboard();
    // Fields start at the leftmost selected column, 1, so there is no leading tab, and the last
    // line has no line end.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("01\t02\n11"));
    m_table.clearSelection();
    m_table.SelectRange(0, 2, 0, 2, true);
    m_table.SelectRange(1, 1, 1, 1, true);
    m_table.CopyToClipboard();
    // Column 1 is still the leftmost, now because of row 1, so row 0 begins with an empty field.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("\t02\n11"));
    // Hidden rows and columns leave no empty fields.
    m_table.SelectRange(0, 0, 2, 2, true);
    m_table.setRowHidden(1, true);
    m_table.setColumnHidden(1, true);
    m_table.CopyToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("00\t02\n20\t22"));
}

TEST_F(TableWidgetTest, CopyIndentsTheHierarchyColumnByLevel)
{
    FillTree();
    m_table.SelectRange(2, 1, 2, 1, true);
    m_table.CopyToClipboard();
    // Row 2 is on level 2 and gets eight spaces, four for each level.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("        h2"));
}

TEST_F(TableWidgetTest, PasteWritesTheBlockAndReportsItOnce)
{
    m_table.SetColumnCount(2);
    m_table.SetColumnType(0, QMetaType::Double);
    m_table.SetColumnType(1, QMetaType::Double);
    m_table.SetRowCount(2);
    m_table.SelectRange(0, 0, 0, 0, true);
    // Windows line ends, with one after the last line: that one must not count as a third, empty
    // row.
    QApplication::clipboard()->setText(QStringLiteral("1\t2\r\n3\t4\r\n"));
    QSignalSpy cells(&m_table, &TableWidget::ItemChanged);
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    m_table.PasteFromClipboard();
    EXPECT_EQ(Cells(m_table, 0), QStringLiteral("1,3"));
    EXPECT_EQ(Cells(m_table, 1), QStringLiteral("2,4"));
    EXPECT_EQ(m_table.GetData(1, 1).userType(), QMetaType::Double);
    EXPECT_EQ(cells.count(), 4);
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.at(0), (QList<QVariant>{0, 1, 0, 1}));
    // One cell was selected; afterwards the selection covers the block that was written.
    EXPECT_EQ(Selection(m_table), QStringLiteral("00 01 10 11"));
}

TEST_F(TableWidgetTest, PasteGrowsRowsOrClipsToTheSelection)
{
    FillTexts(3, 2);
    QApplication::clipboard()->setText(QStringLiteral("a\nb\nc"));
    m_table.SelectRange(2, 0, 2, 0, true);
    m_table.PasteFromClipboard();
    // From a single cell the whole block is written, so three lines starting at row 2 add rows 3
    // and 4.
    EXPECT_EQ(Cells(m_table, 0), QStringLiteral("00,10,a,b,c"));
    m_table.clearSelection();
    m_table.SelectRange(0, 1, 1, 1, true);
    m_table.PasteFromClipboard();
    // With two cells selected, "c" is dropped and row 2 keeps its text. The two empty fields at
    // the end are the rows added by the first paste.
    EXPECT_EQ(Cells(m_table, 1), QStringLiteral("a,b,21,,"));
}

TEST_F(TableWidgetTest, PasteConvertsEmptyFieldsAndSkipsHiddenColumns)
{
    FillTexts(1, 4);
    m_table.setColumnHidden(1, true);
    QApplication::clipboard()->setText(QStringLiteral("x\t\tz"));
    m_table.SelectRange(0, 0, 0, 0, true);
    m_table.PasteFromClipboard();
    EXPECT_EQ(ToString(m_table.GetData(0, 0)), QStringLiteral("x"));
    // The three fields go to the shown columns 0, 2 and 3; the hidden column 1 is passed over
    // without using up a field.
    EXPECT_EQ(ToString(m_table.GetData(0, 1)), QStringLiteral("01"));
    EXPECT_EQ(ToString(m_table.GetData(0, 2)), QString());
    EXPECT_EQ(ToString(m_table.GetData(0, 3)), QStringLiteral("z"));
    QApplication::clipboard()->clear();
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    m_table.clearSelection();
    m_table.SelectRange(0, 2, 0, 3, true);
    m_table.PasteFromClipboard();
    // An empty clipboard counts as one empty field: it is written to the first of the two selected
    // cells, and that is reported although the text there was empty before.
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.at(0), (QList<QVariant>{0, 0, 2, 2}));
    EXPECT_EQ(Selection(m_table), QStringLiteral("02"));
}

TEST_F(TableWidgetTest, AFailedPasteLeavesTheTableReporting)
{
    FillTexts(2, 2);
    m_table.SelectRange(0, 0, 0, 0, true);
    m_table.setRowHidden(0, true);
    QApplication::clipboard()->setText(QStringLiteral("x"));
    // The one selected cell lies in a hidden row, so there is no place to paste to.
    EXPECT_THROW(m_table.PasteFromClipboard(), std::runtime_error);
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    m_table.GetModel().setData(m_table.GetModel().index(1, 1), QStringLiteral("later"));
    // A paste that threw while reporting was held back would leave this at 0.
    EXPECT_EQ(ranges.count(), 1);
}

TEST_F(TableWidgetTest, AnEditGoesToTheSelectedEditableCellsOfItsColumn)
{
    FillTexts(3, 2);
    m_table.SetEditable(1, 0, false);
    m_table.show();
    m_table.SelectRange(0, 0, 2, 1, true);
    m_table.setCurrentIndex(m_table.GetModel().index(0, 0));
    // Repeated because making a cell current replaced the first selection.
    m_table.SelectRange(0, 0, 2, 1, true);
    m_table.edit(m_table.GetModel().index(0, 0));
    auto* editor = qobject_cast<QLineEdit*>(m_table.indexWidget(m_table.GetModel().index(0, 0)));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("all"));
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    QTest::keyClick(editor, Qt::Key_Return);
    // Row 1 is selected but not editable and keeps its text; column 1 is selected too and stays as
    // it was.
    EXPECT_EQ(Cells(m_table, 0), QStringLiteral("all,10,all"));
    EXPECT_EQ(Cells(m_table, 1), QStringLiteral("01,11,21"));
    ASSERT_EQ(ranges.count(), 1);
    // One range from the first to the last changed row, so it spans the untouched row 1 as well.
    EXPECT_EQ(ranges.at(0), (QList<QVariant>{0, 2, 0, 0}));
}

TEST_F(TableWidgetTest, AnEditInSelectedRowsStaysInItsColumn)
{
    // Text, numbers, text: a name typed over a selection of whole rows stays in its column.
    FillTexts(2, 3);
    m_table.SetColumnType(1, QMetaType::Double);
    m_table.SetData(0, 1, 1.5);
    m_table.SetData(1, 1, 2.5);
    m_table.show();
    m_table.setCurrentIndex(m_table.GetModel().index(0, 0));
    m_table.SelectRange(0, 0, 1, 2, true);
    m_table.edit(m_table.GetModel().index(0, 0));
    auto* editor = qobject_cast<QLineEdit*>(m_table.indexWidget(m_table.GetModel().index(0, 0)));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("name"));
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Cells(m_table, 0), QStringLiteral("name,name"));
    // The name would not fit a number column, so the columns beside it must not be written
    // although their cells are selected.
    EXPECT_EQ(m_table.GetData(0, 1), QVariant(1.5));
    EXPECT_EQ(m_table.GetData(1, 1), QVariant(2.5));
    EXPECT_EQ(Cells(m_table, 2), QStringLiteral("02,12"));
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.at(0), (QList<QVariant>{0, 1, 0, 0}));
}

TEST_F(TableWidgetTest, TheFirstCellShowsItsMessageAndTheUserCannotEditItsRow)
{
    // A table of editable numbers gets its message: column 0 turns to text, row 0 read-only.
    m_table.SetColumnCount(2);
    m_table.SetColumnType(0, QMetaType::Double);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            m_table.SetData(row, column, 1.5);
        }
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    const QIcon icon(pixmap);
    SetFirstCell(&m_table, QStringLiteral("Nothing to show"), icon);

    const auto* delegate = qobject_cast<ItemDelegate*>(m_table.itemDelegateForColumn(0));
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(delegate->GetEditorType(), QMetaType::QString);
    EXPECT_EQ(m_table.GetData(0, 0), QVariant(QStringLiteral("Nothing to show")));
    // The message replaces the value under UserRole + 1 too, so the old 1.5 is not found there any
    // more.
    EXPECT_EQ(m_table.GetData(0, 0, Qt::UserRole + 1), QVariant(QStringLiteral("Nothing to show")));
    EXPECT_EQ(m_table.GetData(0, 0, Qt::DecorationRole).value<QIcon>().cacheKey(), icon.cacheKey());

    m_table.show();
    for (int column = 0; column < 2; ++column) {
        const QModelIndex cell = m_table.GetModel().index(0, column);
        EXPECT_FALSE(m_table.IsEditable(0, column)) << column;
        m_table.setCurrentIndex(cell);
        // F2 opens an editor on the current cell if it may be edited; a missing index widget shows
        // that none was opened.
        QTest::keyClick(&m_table, Qt::Key_F2);
        EXPECT_EQ(m_table.indexWidget(cell), nullptr) << column;
    }
    // The rows below keep their cells editable.
    const QModelIndex below = m_table.GetModel().index(1, 0);
    m_table.setCurrentIndex(below);
    QTest::keyClick(&m_table, Qt::Key_F2);
    EXPECT_NE(m_table.indexWidget(below), nullptr);
}

TEST_F(TableWidgetTest, ToggleSetsTheSelectionOrTheCellAlone)
{
    m_table.SetColumnCount(2);
    m_table.SetColumnType(0, QMetaType::Bool);
    for (int row = 0; row < 3; ++row) {
        m_table.SetData(row, 0, false);
        m_table.SetData(row, 1, QStringLiteral("t"));
    }
    m_table.SelectRange(0, 0, 1, 1, true);
    StandardItemModel& model = m_table.GetModel();
    // Row 2 lies outside the selection of rows 0 and 1, so it is set alone.
    EXPECT_TRUE(m_table.OnToggled(model.index(2, 0), true));
    EXPECT_EQ(Cells(m_table, 0), QStringLiteral("No,No,Yes"));
    QSignalSpy ranges(&m_table, &TableWidget::ItemRangeChanged);
    m_table.OnToggled(model.index(0, 0), true);
    EXPECT_EQ(Cells(m_table, 0), QStringLiteral("Yes,Yes,Yes"));
    // The text column is part of the selection, but the toggle stays in the column it came from.
    EXPECT_EQ(Cells(m_table, 1), QStringLiteral("t,t,t"));
    ASSERT_EQ(ranges.count(), 1);
    EXPECT_EQ(ranges.at(0), (QList<QVariant>{0, 1, 0, 0}));
}

TEST_F(TableWidgetTest, ClickingACheckBoxKeepsTheSelectionAndSetsIt)
{
    m_table.SetColumnCount(2);
    m_table.SetColumnType(0, QMetaType::Bool);
    for (int row = 0; row < 4; ++row) {
        m_table.SetData(row, 0, false);
    }
    m_table.show();
    m_table.SelectRange(0, 0, 2, 0, true);
    const QModelIndex cell = m_table.GetModel().index(1, 0);
    const auto* delegate = qobject_cast<ItemDelegate*>(m_table.itemDelegateForIndex(cell));
    // The middle of the box, as the delegate places it. A plain click elsewhere in the cell would
    // reduce the selection to that cell.
    const QPoint box = delegate->GetCheckRect(m_table.visualRect(cell), cell).center();
    QTest::mouseClick(m_table.viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(Cells(m_table, 0), QStringLiteral("Yes,Yes,Yes,No"));
    EXPECT_EQ(Selection(m_table), QStringLiteral("00 10 20"));
}

// Keyboard navigation.

TEST_F(TableWidgetTest, ReturnComesBackToTheAnchorColumn)
{
    FillTexts(5, 5);
    m_table.show();
    m_table.SetCurrentCell(2, 0);
    // The arrow moves to column 1 and makes it the anchor. The two tabs go on to column 3 without
    // changing it, so Return goes to row 3, column 1.
    Key(Qt::Key_Right);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Current(), QStringLiteral("23"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Current(), QStringLiteral("31"));
    const QRect cell = m_table.visualRect(m_table.GetModel().index(0, 4));
    // A click sets a new anchor, here column 4, and Return goes down in that column.
    QTest::mouseClick(m_table.viewport(), Qt::LeftButton, {}, cell.center());
    Key(Qt::Key_Return);
    EXPECT_EQ(Current(), QStringLiteral("14"));
    Key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(Current(), QStringLiteral("04"));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Current(), QStringLiteral("03"));
}

TEST_F(TableWidgetTest, ControlArrowsJumpOverRuns)
{
    m_table.SetColumnCount(2);
    m_table.SetRowCount(12);
    // Two runs of filled cells, rows 0 to 3 and 7 to 9, with empty rows between and after them.
    for (const int row : {0, 1, 2, 3, 7, 8, 9}) {
        m_table.SetData(row, 0, QStringLiteral("v"));
    }
    m_table.show();
    m_table.SetCurrentCell(0, 0);
    QStringList rows;
    for (int i = 0; i < 5; ++i) {
        Key(Qt::Key_Down, Qt::ControlModifier);
        rows.append(QString::number(m_table.GetCurrentRow()));
    }
    // From 0 to the end of the first run, to the start of the second, to its end, then to the last
    // row, where the next press stays.
    EXPECT_EQ(rows.join(QLatin1Char(',')), QStringLiteral("3,7,9,11,11"));
    Key(Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Current(), QStringLiteral("90"));
    // Shift does not extend the selection in this jump; the cell it reaches is selected alone.
    EXPECT_EQ(Selection(m_table), QStringLiteral("90"));
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Current(), QStringLiteral("111"));
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Current(), QStringLiteral("00"));
    // Typing never jumps to a matching row.
    m_table.SetData(5, 1, QStringLiteral("x"));
    // Without this, the letter could open an editor instead of reaching the table as a plain key.
    m_table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    Key(Qt::Key_X);
    EXPECT_EQ(Current(), QStringLiteral("00"));
}

TEST_F(TableWidgetTest, EmptyTableIgnoresStepKeys)
{
    m_table.show();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);
    // With no rows or columns there is no cell to step to, and the keys must not make one current.
    EXPECT_EQ(Current(), QStringLiteral("-1-1"));
}

TEST_F(TableWidgetTest, TableKeysWinOverApplicationShortcuts)
{
    QMainWindow window;
    auto* table = new TableWidget(&window);
    window.setCentralWidget(table);
    auto* action = new QAction(&window);
    // The window offers Delete as a shortcut. Qt first asks the focused widget whether it wants
    // the key, and the table has to claim it there, or the action would take it.
    action->setShortcut(QKeySequence::Delete);
    window.addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    QSignalSpy deleted(table, &TableWidget::DeletePressed);
    QSignalSpy inserted(table, &TableWidget::InsertPressed);
    window.show();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Delete);
    QTest::keyClick(table, Qt::Key_Insert);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(triggered.count(), 0);
}

}  // namespace
}  // namespace mw::gui
