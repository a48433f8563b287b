/*
 * Checks an item-based table model whose first-column items also form a tree. Many tests build a
 * small model with Put, which places one filled item, and some read a whole column back through
 * ColumnTexts to compare the row order. Items go to the model as raw pointers, and tests keep
 * these to ask an item for its row, parent or level after rows have moved. Where signals are
 * counted, the spy is created after the setup it should ignore.
 */
#include <utility>
#include <vector>

#include <QBrush>
#include <QFont>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <boost/numeric/conversion/converter_policies.hpp>

#include <gtest/gtest.h>

#include "gui/tables/StandardItemModel.h"

namespace mw::gui {
namespace {

// Fills the item before placing it, so the value is there when the model first sees it. SetItem
// grows the model as needed, so this works on an empty one, and it replaces an item already at
// that place.
StandardItem* Put(StandardItemModel& model, int row, int column, const QVariant& value)
{
    auto* item = new StandardItem;
    item->SetData(value, Qt::EditRole);
    model.SetItem(row, column, item);
    return item;
}

// Reads the rows in their current order. A cell without a value gives an empty string, so blanks
// appear as nothing between two commas once the list is joined.
QStringList ColumnTexts(const StandardItemModel& model, int column)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) {
        texts.append(model.data(model.index(r, column)).toString());
    }
    return texts;
}

TEST(StandardItemModelTest, NewModelAndHeaderDefaults)
{
    StandardItemModel model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(model.flags(QModelIndex()).toInt(), 51);
    model.insertColumns(0, 3);
    // Without a header item the display role falls back to the section counted from 1, so section
    // 2 shows 3.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole), QVariant(3));
    EXPECT_FALSE(model.headerData(2, Qt::Horizontal, Qt::ToolTipRole).isValid());
    model.setHeaderData(5, Qt::Horizontal, QStringLiteral("F"));
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("F"));
    // Two labels on six columns neither shrink the model nor touch later sections: 5 keeps "F" and
    // 3 still shows its fallback, 4.
    model.SetHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("b"));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal).toString(), QStringLiteral("F"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal), QVariant(4));
    // A negative section is an error, while one past the end is an ordinary miss that yields null.
    EXPECT_THROW(model.GetHorizontalHeaderItem(-1), std::runtime_error);
    EXPECT_EQ(model.GetVerticalHeaderItem(7), nullptr);
}

TEST(StandardItemModelTest, SetDataCreatesPrototypeClonesAndSkipsEqualWrites)
{
    struct Tagged : StandardItem {
        Tagged() = default;
        Tagged(const Tagged& other) = default;
        StandardItem* Clone() const override { return new Tagged(*this); }
    };
    StandardItemModel model;
    model.insertRows(0, 2);
    model.insertColumns(0, 2);
    auto* prototype = new Tagged;
    // Set before any cell is created, these flags reach the new cell through the copy that Clone
    // makes.
    prototype->SetFlags(Qt::ItemIsEnabled);
    model.SetItemPrototype(prototype);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setData(model.index(1, 1), 2.5, Qt::DisplayRole);
    // Display and edit role share one value, so this write finds 2.5 already there and sends
    // nothing.
    model.setData(model.index(1, 1), 2.5, Qt::EditRole);
    EXPECT_EQ(changed.count(), 2);  // placing the item, then its value
    ASSERT_NE(dynamic_cast<Tagged*>(model.GetItem(1, 1)), nullptr);
    EXPECT_EQ(model.flags(model.index(1, 1)), Qt::ItemIsEnabled);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole), QVariant(2.5));
    // Another type that compares equal is still a change.
    model.setData(model.index(1, 1), 2.5f, Qt::EditRole);
    // The float 2.5f equals the double 2.5, so comparing by value alone would leave the count at
    // 2.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(model.GetItem(1, 1)->GetRow(), 1);
    EXPECT_EQ(model.GetItem(1, 1)->GetColumn(), 1);
}

// Views expect rowsAboutToBeInserted to be followed by a finished insert, so an insert of zero
// rows has to be refused before that signal goes out.
TEST(StandardItemModelTest, EmptyInsertIsRefusedSilently)
{
    StandardItemModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsAboutToBeInserted);
    EXPECT_FALSE(model.insertRows(0, 0));
    EXPECT_EQ(inserted.count(), 0);
}

TEST(StandardItemModelTest, NegativeSlotsThrowBeforeAnyChange)
{
    StandardItemModel model;
    model.insertColumns(0, 2);
    // An invalid index has row and column -1, which cannot be converted to a position without a
    // sign.
    EXPECT_THROW(model.setData(QModelIndex(), 1), boost::numeric::negative_overflow);
    EXPECT_THROW(model.SetItem(-1, 0, nullptr), boost::numeric::negative_overflow);
    // Row 3 is acceptable and would grow the model to four rows; the row count of 0 below shows
    // that the column is checked before any growth.
    EXPECT_THROW(model.SetItem(3, -1, nullptr), boost::numeric::negative_overflow);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_THROW(model.GetRootItem()->GetChild(-1), boost::numeric::negative_overflow);
}

/// Rows 0..5 with the tree 0 { 1 { 2 }, 3 }, 4, 5 { }.
struct TreeModel {
    // Fills the flat table first, then builds the tree, as SetChild moves an item already in the
    // table below another. Children are appended, so item 0 gets 1 and then 3, and item 2 ends at
    // level 2.
    TreeModel()
    {
        for (int r = 0; r < 6; ++r) {
            items.push_back(Put(model, r, 0, QStringLiteral("r%1").arg(r)));
            Put(model, r, 1, r);
        }
        items[0]->SetChild(*items[1]);
        items[1]->SetChild(*items[2]);
        items[0]->SetChild(*items[3]);
    }
    StandardItemModel model;
    // Entry r is the item first placed at row r. The slot does not follow later moves, so it is
    // not the current row.
    std::vector<StandardItem*> items;
};

TEST(StandardItemModelTest, RemovingRowsHandsChildrenToTheNearestSurvivor)
{
    TreeModel tree;
    EXPECT_EQ(tree.items[2]->GetLevel(), 2);
    // This takes the parent of r2 away. Its grandparent r0 adopts it by appending, not by row
    // number, so child order and row order differ afterwards.
    tree.model.removeRows(1, 1);
    // Row 2 (now 1) hangs below row 0 behind row 3 (now 2).
    const StandardItem& first = *tree.model.GetItem(0, 0);
    ASSERT_EQ(first.GetChildren().size(), 2u);
    EXPECT_EQ(first.GetChild(0)->GetText(), QStringLiteral("r3"));
    EXPECT_EQ(first.GetChild(1)->GetText(), QStringLiteral("r2"));
    EXPECT_EQ(first.GetChild(1)->GetRow(), 1);
    EXPECT_EQ(first.GetChild(1)->GetLevel(), 1);
    // The tree also shows through the model interface: rowCount of a cell's index counts its
    // children.
    EXPECT_EQ(tree.model.rowCount(tree.model.index(0, 0)), 2);
}

TEST(StandardItemModelTest, RemovingMiddleChildrenKeepsTheOthersInOrder)
{
    StandardItemModel model;
    std::vector<StandardItem*> items;
    for (int r = 0; r < 5; ++r) {
        items.push_back(Put(model, r, 0, QStringLiteral("r%1").arg(r)));
    }
    for (int r = 1; r < 5; ++r) {
        items[0]->SetChild(*items[r]);
    }
    // Rows 2 and 3 are the middle two of the children r1 to r4, so the list has to close a gap and
    // r4 moves from child 3 to child 1.
    model.removeRows(2, 2);
    const StandardItem& parent = *model.GetItem(0, 0);
    ASSERT_EQ(parent.GetChildren().size(), 2u);
    EXPECT_EQ(parent.GetChild(0)->GetText(), QStringLiteral("r1"));
    EXPECT_EQ(parent.GetChild(1)->GetText(), QStringLiteral("r4"));
    EXPECT_EQ(parent.GetChild(1)->GetParent(), &parent);
}

TEST(StandardItemModelTest, ReplacingTheFirstCellMovesItsChildrenUp)
{
    TreeModel tree;
    // The old item at row 1 is a child of r0 and has the child r2. The new item inherits neither
    // link: it becomes the last top-level item, after 0, 4 and 5.
    Put(tree.model, 1, 0, QStringLiteral("new"));
    const StandardItem& root = *tree.model.GetRootItem();
    EXPECT_EQ(root.GetChildren().back()->GetText(), QStringLiteral("new"));
    // Row 2 went to row 0, after row 3.
    EXPECT_EQ(tree.items[2]->GetParent(), tree.items[0]);
    EXPECT_EQ(tree.items[0]->GetChildren().back(), tree.items[2]);
}

TEST(StandardItemModelTest, MoveRowsShiftsTheBlock)
{
    // The destination is a row number from before the move, and the block goes in front of that
    // row. Moving rows 2 and 3 to 6 thus lands them at 4 and 5, and 8 means the end. A destination
    // from source to source + count (here 2, 3 or 4) changes nothing and returns false.
    struct Case {
        int source;
        int count;
        int destination;
        bool done;
        const char* order;
    };
    const Case cases[] = {
        {2, 2, 6, true, "0,1,4,5,2,3,6,7"},
        {5, 1, 1, true, "0,5,1,2,3,4,6,7"},
        {2, 2, 2, false, "0,1,2,3,4,5,6,7"},
        {2, 2, 3, false, "0,1,2,3,4,5,6,7"},
        {2, 2, 4, false, "0,1,2,3,4,5,6,7"},
        {0, 1, 8, true, "1,2,3,4,5,6,7,0"},
    };
    for (const Case& c : cases) {
        StandardItemModel model;
        for (int r = 0; r < 8; ++r) {
            Put(model, r, 0, QString::number(r));
            Put(model, r, 1, r);
        }
        // Column 1 holds the starting row numbers, so this index must still read the source number
        // after the move. It has to exist beforehand for the model to update it.
        QPersistentModelIndex moved(model.index(c.source, 1));
        EXPECT_EQ(model.moveRows({}, c.source, c.count, {}, c.destination), c.done) << c.source << c.destination;
        EXPECT_EQ(ColumnTexts(model, 0).join(QLatin1Char(',')), QString::fromLatin1(c.order)) << c.source;
        EXPECT_EQ(model.data(moved).toInt(), c.source);
        // Items know their own row, so those in the second column need renumbering too, including
        // rows the block merely passed.
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(model.GetItem(r, 1)->GetRow(), r);
        }
    }
    StandardItemModel model;
    // With no rows at all, the source row does not exist, and that throws instead of returning
    // false.
    EXPECT_THROW(model.moveRows({}, 0, 1, {}, 0), std::runtime_error);
}

TEST(StandardItemModelTest, FreeFunctionsResizeAnyModel)
{
    StandardItemModel model;
    SetColumnCount(model, 3);
    SetRowCount(model, 4);
    Put(model, 3, 2, 1);
    SetRowCount(model, 2);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.GetItem(1, 2), nullptr);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Clear drops rows and columns within one reset, so listeners get a single modelReset.
    Clear(model);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
}

TEST(StandardItemModelTest, InsertColumnsKeepsCellsAndPositions)
{
    StandardItemModel model;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            Put(model, r, c, QString::number(r * 10 + c));
        }
    }
    // Two columns go in before column 1, which becomes column 3, while column 0 stays. The new
    // cells are empty.
    model.insertColumns(1, 2);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(model.data(model.index(r, 0)).toString(), QString::number(r * 10));
        EXPECT_EQ(model.data(model.index(r, 3)).toString(), QString::number(r * 10 + 1));
        EXPECT_EQ(model.GetItem(r, 3)->GetColumn(), 3);
        EXPECT_FALSE(model.data(model.index(r, 1)).isValid());
    }
    // This shifts 21 from column 3 to 2 and makes an inserted, empty column the first one. The
    // tree hangs on first-column items, so the root is left without children.
    model.removeColumns(0, 1);
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), QStringLiteral("21"));
    EXPECT_TRUE(model.GetRootItem()->GetChildren().empty());
}

// Sorting and search.

TEST(StandardItemModelTest, SortKeepsSubtreesTogetherAndEmptyRowsInPlace)
{
    // 0 b { 1 z, 2 y }, 3 (empty), 4 a { 5 x }, 6 (empty), 7 (empty)
    StandardItemModel model;
    // An empty text counts as an empty row when sorting, although an item is present.
    const char* texts[] = {"b", "z", "y", "", "a", "x", "", ""};
    std::vector<StandardItem*> items;
    for (int r = 0; r < 8; ++r) {
        items.push_back(Put(model, r, 0, QString::fromLatin1(texts[r])));
    }
    items[0]->SetChild(*items[1]);
    items[0]->SetChild(*items[2]);
    items[4]->SetChild(*items[5]);
    QPersistentModelIndex persistent(model.index(5, 0));
    // Siblings are sorted within their parent, so y and z swap inside b, while a parent and its
    // children move as one block.
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(ColumnTexts(model, 0).join(QLatin1Char(',')), QStringLiteral(",a,x,b,y,z,,"));
    // The empty row 3 travelled with row 4 ("a"), the rows 6 and 7 stayed at the end.
    QStringList rows;
    // The items are listed in their starting order, so this gives the new row of each: "b" went
    // from 0 to 3, "z" from 1 to 5.
    for (const StandardItem* item : items) {
        rows.append(QString::number(item->GetRow()));
    }
    EXPECT_EQ(rows.join(QLatin1Char(',')), QStringLiteral("3,5,4,0,1,2,6,7"));
    EXPECT_EQ(persistent.row(), 2);
    model.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(ColumnTexts(model, 0).join(QLatin1Char(',')), QStringLiteral("b,z,y,,a,x,,"));
}

TEST(StandardItemModelTest, SortIsStableAndCanBeLimitedToRows)
{
    StandardItemModel model;
    // Keys repeat to show stability: r1 and r4 share 1, r0 and r2 share 2, and both pairs must
    // keep their order.
    const int keys[] = {2, 1, 2, 0, 1};
    for (int r = 0; r < 5; ++r) {
        Put(model, r, 0, QStringLiteral("r%1").arg(r));
        Put(model, r, 1, keys[r]);
    }
    // An empty row list sorts the whole table.
    model.Sort(1, Qt::AscendingOrder, {});
    EXPECT_EQ(ColumnTexts(model, 0).join(QLatin1Char(',')), QStringLiteral("r3,r1,r4,r0,r2"));
    // Only rows 0, 2 and 4 (r3, r4, r2) are reordered among their own places.
    model.Sort(1, Qt::DescendingOrder, {0, 2, 4});
    // The list names current rows, which hold the keys 0, 1 and 2. Descending order puts r2, r4
    // and r3 into places 0, 2 and 4, while r1 and r0 stay at 1 and 3.
    EXPECT_EQ(ColumnTexts(model, 0).join(QLatin1Char(',')), QStringLiteral("r2,r1,r4,r0,r3"));
    EXPECT_THROW(model.Sort(1, Qt::AscendingOrder, {-1}), boost::numeric::negative_overflow);
}

TEST(StandardItemModelTest, MatchWrapsInBothDirections)
{
    StandardItemModel model;
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) {
            Put(model, r, c, QStringLiteral("x%1%2").arg(r).arg(c));
        }
    }
    Put(model, 1, 1, QString());
    // Writes hits as row and column digits in the order found, so the expected strings also fix
    // the search direction.
    const auto positions = [](const QModelIndexList& list) {
        QStringList result;
        for (const QModelIndex& index : list) {
            result.append(QStringLiteral("%1%2").arg(index.row()).arg(index.column()));
        }
        return result.join(QLatin1Char(' '));
    };
    const QModelIndex topLeft = model.index(0, 0);
    const Qt::MatchFlags contains = Qt::MatchContains | Qt::MatchWrap;
    // Step -1 walks backwards row by row, beginning with the start cell: 00, then around the end
    // to 12, 11 (blank), 10, 02, 01. A hit count of -1 sets no limit, and X finds x.
    EXPECT_EQ(positions(model.Match(topLeft, Qt::EditRole, QStringLiteral("X"), -1, contains, -1)),
              QStringLiteral("00 12 10 02 01"));
    EXPECT_EQ(positions(model.Match(model.index(1, 0), Qt::EditRole, QStringLiteral("x"), 2, contains, 1)),
              QStringLiteral("10 12"));
    // Without MatchWrap the search ends at the last cell, so row 0 is not reached although no
    // limit is set.
    EXPECT_EQ(positions(model.Match(model.index(1, 0), Qt::EditRole, QStringLiteral("x"), -1, Qt::MatchContains, 1)),
              QStringLiteral("10 12"));
    EXPECT_EQ(positions(model.Match(topLeft, Qt::EditRole, QStringLiteral("X"), -1,
                                    Qt::MatchContains | Qt::MatchCaseSensitive, 1)),
              QString());
    EXPECT_TRUE(model.Match(topLeft, Qt::EditRole, QStringLiteral("x.*"), -1,
                            Qt::MatchRegularExpression | Qt::MatchWrap, 1)
                    .isEmpty());
    // An empty text finds nothing, not even the empty cell.
    EXPECT_TRUE(model.Match(topLeft, Qt::EditRole, QString(), -1, contains, 1).isEmpty());
    // An exact comparison, unlike the search for a part, accepts the empty text as a value and
    // finds the blank cell.
    EXPECT_EQ(positions(model.Match(topLeft, Qt::EditRole, QString(), -1, Qt::MatchExactly, 1)),
              QStringLiteral("11"));
    EXPECT_EQ(positions(model.Match(topLeft, Qt::EditRole, QStringLiteral("x02"), -1,
                                    Qt::MatchFixedString | Qt::MatchWrap, 1)),
              QStringLiteral("02"));
}

TEST(StandardItemModelTest, ReplaceEscapesTheTextAndKeepsTheCellType)
{
    StandardItemModel model;
    Put(model, 0, 0, QStringLiteral("a.b a.b axb"));
    Put(model, 0, 1, 12.0);
    Put(model, 1, 0, QStringLiteral("A.B"))->SetEditable(false);
    Put(model, 1, 1, QStringLiteral("a.b.c"));
    // Search text and replacement are taken literally: the dot does not match the x in "axb", and
    // "$1" is no group reference. The cell "A.B" differs just in case but is not editable, so it
    // must keep its text.
    const QModelIndexList found =
        model.ReplaceAll(Qt::EditRole, QStringLiteral("a.b"), QStringLiteral("[$1]"), Qt::MatchContains);
    EXPECT_EQ(found.size(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("[$1] [$1] axb"));
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QStringLiteral("A.B"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("[$1].c"));
    // The number is edited as the text "12", which becomes "13" and is turned back into a double,
    // so the cell stays a number.
    model.ReplaceOne(model.index(0, 1), Qt::EditRole, QStringLiteral("2"), QStringLiteral("3"), Qt::MatchContains);
    EXPECT_EQ(model.data(model.index(0, 1)), QVariant(13.0));
    // ReplaceOne tests the match itself: the cell ends with c but does not start with it, so
    // nothing changes.
    model.ReplaceOne(model.index(1, 1), Qt::EditRole, QStringLiteral("c"), QStringLiteral("d"), Qt::MatchStartsWith);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("[$1].c"));
    model.ReplaceOne(model.index(1, 1), Qt::EditRole, QStringLiteral("C"), QStringLiteral("d"), Qt::MatchEndsWith);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("[$1].d"));
    // Seeking a text while writing a number throws in exact mode; the next call has numbers on
    // both sides and succeeds.
    EXPECT_THROW(model.ReplaceOne(model.index(0, 1), Qt::EditRole, QStringLiteral("x"), 1.0, Qt::MatchExactly),
                 std::runtime_error);
    model.ReplaceOne(model.index(0, 1), Qt::EditRole, 13.0, 7.0, Qt::MatchExactly);
    EXPECT_EQ(model.data(model.index(0, 1)), QVariant(7.0));
}

TEST(StandardItemModelTest, HeaderItemChangeNamesItsCurrentSection)
{
    // An insert or removal before the header moves it; each change is reported at the
    // section where the header is then, every time.
    struct Case {
        Qt::Orientation orientation;
        int insertAt;
        int insertCount;
        int removeAt;
        int removeCount;
        // Expected place of a header that starts at 3. Inserts at or before it add their count,
        // removals before it subtract theirs: +3@0 and -2@0 give 3 + 3 - 2 = 4, while +1@6 and
        // -1@4 leave 3.
        int section;
    };
    const Case cases[] = {
        {Qt::Horizontal, 0, 0, 0, 0, 3}, {Qt::Vertical, 0, 0, 0, 0, 3},   {Qt::Horizontal, 0, 2, 0, 0, 5},
        {Qt::Vertical, 1, 2, 0, 0, 5},   {Qt::Vertical, 0, 0, 0, 1, 2},   {Qt::Horizontal, 0, 0, 1, 2, 1},
        {Qt::Vertical, 4, 2, 0, 0, 3},   {Qt::Vertical, 0, 3, 0, 2, 4},   {Qt::Horizontal, 6, 1, 4, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " +" << c.insertCount << "@" << c.insertAt << " -"
                                        << c.removeCount << "@" << c.removeAt);
        const bool horizontal = c.orientation == Qt::Horizontal;
        StandardItemModel model;
        model.insertRows(0, 8);
        model.insertColumns(0, 8);
        auto* header = new StandardItem;
        // An item of the other header at the same section must not take the report.
        auto* other = new StandardItem;
        // The second item can go to the final section at once, because it sits on the other axis,
        // which the inserts and removals below do not touch.
        if (horizontal) {
            model.SetHorizontalHeaderItem(3, header);
            model.SetVerticalHeaderItem(c.section, other);
        } else {
            model.SetVerticalHeaderItem(3, header);
            model.SetHorizontalHeaderItem(c.section, other);
        }
        if (c.insertCount > 0) {
            horizontal ? model.insertColumns(c.insertAt, c.insertCount) : model.insertRows(c.insertAt, c.insertCount);
        }
        if (c.removeCount > 0) {
            horizontal ? model.removeColumns(c.removeAt, c.removeCount) : model.removeRows(c.removeAt, c.removeCount);
        }
        ASSERT_EQ(horizontal ? model.GetHorizontalHeaderItem(c.section) : model.GetVerticalHeaderItem(c.section),
                  header);
        // Created after the moves, so just the two text writes are counted. The texts differ, as
        // an equal write would not be a change.
        QSignalSpy spy(&model, &StandardItemModel::headerDataChanged);
        for (const QString& text : {QStringLiteral("a"), QStringLiteral("b")}) {
            header->SetData(text, Qt::DisplayRole);
        }
        ASSERT_EQ(spy.count(), 2);
        for (const QList<QVariant>& signal : spy) {
            EXPECT_EQ(signal.at(0).value<Qt::Orientation>(), c.orientation);
            EXPECT_EQ(signal.at(1).toInt(), c.section);
            EXPECT_EQ(signal.at(2).toInt(), c.section);
        }
        EXPECT_EQ(model.headerData(c.section, c.orientation).toString(), QStringLiteral("b"));
    }
}


TEST(StandardItemModelTest, RewriteHoldsWhatTheBaseWithTheRolesWrittenHoldsAndNotifiesOnlyAChange)
{
    using Roles = std::vector<std::pair<int, QVariant>>;
    const QFont bold = [] {
        QFont font;
        font.setWeight(QFont::Bold);
        return font;
    }();
    // The item starts with the held roles and is then rewritten from base and written. A held role
    // that neither of them names must vanish. However many roles differ, one rewrite sends at most
    // one signal: "another number" changes two roles and counts 1.
    const struct {
        const char* name;
        Roles base;
        Roles held;
        Roles written;
        int changes;
    } cases[] = {
        {"the same values", {}, {{Qt::DisplayRole, 1}, {Qt::FontRole, bold}},
         {{Qt::DisplayRole, 1}, {Qt::FontRole, bold}}, 0},
        // Texts made apart, equal in content.
        {"an equal text", {}, {{Qt::DisplayRole, QString::number(12)}}, {{Qt::EditRole, QStringLiteral("12")}}, 0},
        {"another text", {}, {{Qt::DisplayRole, QStringLiteral("a")}}, {{Qt::DisplayRole, QStringLiteral("b")}}, 1},
        {"another number", {}, {{Qt::DisplayRole, 1}, {Qt::UserRole + 1, 1}},
         {{Qt::DisplayRole, 2}, {Qt::UserRole + 1, 2}}, 1},
        {"an equal value of another type", {}, {{Qt::DisplayRole, 1}}, {{Qt::DisplayRole, 1.0}}, 1},
        {"a role that goes", {}, {{Qt::DisplayRole, 1}, {Qt::BackgroundRole, QBrush(Qt::red)}},
         {{Qt::DisplayRole, 1}}, 1},
        {"a role that comes", {}, {{Qt::DisplayRole, 1}}, {{Qt::DisplayRole, 1}, {Qt::FontRole, bold}}, 1},
        {"a role written twice", {}, {{Qt::DisplayRole, 2}}, {{Qt::DisplayRole, 1}, {Qt::EditRole, 2}}, 0},
        {"base roles kept", {{Qt::FontRole, bold}, {Qt::DisplayRole, 0}}, {}, {{Qt::DisplayRole, 1}}, 1},
        {"base roles held already", {{Qt::FontRole, bold}, {Qt::DisplayRole, 0}},
         {{Qt::FontRole, bold}, {Qt::DisplayRole, 1}}, {{Qt::DisplayRole, 1}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandardItem base;
        for (const auto& [role, value] : c.base) {
            base.SetData(value, role);
        }
        StandardItem expected(base);
        std::vector<StandardItem::RoleValue> written;
        for (const auto& [role, value] : c.written) {
            expected.SetData(value, role);
            // RoleValue takes a pointer, so the binding must refer to the element in c.written; a
            // copy made in the loop would be gone when Rewrite runs.
            written.push_back({role, &value});
        }
        StandardItemModel model;
        auto* item = new StandardItem;
        for (const auto& [role, value] : c.held) {
            item->SetData(value, role);
        }
        model.SetItem(0, 0, item);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        item->Rewrite(base, written);
        EXPECT_EQ(changed.count(), c.changes);
        // UserRole + 1 is the highest role in the cases, so the loop also notices roles left over
        // from before.
        for (int role = 0; role <= Qt::UserRole + 1; ++role) {
            const QVariant made = item->GetData(role);
            const QVariant wanted = expected.GetData(role);
            // The type is compared too, because QVariant treats the int 1 and the double 1.0 as
            // equal.
            EXPECT_TRUE(made.metaType() == wanted.metaType() && made == wanted) << "role " << role;
        }
        // An item outside any model is written alike and tells nobody.
        StandardItem loose;
        loose.Rewrite(base, written);
        for (int role = 0; role <= Qt::UserRole + 1; ++role) {
            EXPECT_EQ(loose.GetData(role), expected.GetData(role)) << "role " << role;
        }
    }
}

}  // namespace
}  // namespace mw::gui
