/*
 * Covers the symbol table, the picker that adds a filter to it, and the edit field that opens the
 * picker as a popup. The table shows cells of 40 pixels, eight to a row by default, and scrolls by
 * whole rows. Clicked symbols are saved in the settings under "recentSymbols" and stand first in
 * tables created later, so the fixture clears that entry around each test. A click travels from
 * the table through the picker to the edit, which stores the symbol, signals and closes the popup.
 */
#include <vector>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "gui/widgets/SymbolEdit.h"
#include "gui/widgets/SymbolPickerWidget.h"
#include "gui/widgets/SymbolTableWidget.h"

namespace mw::gui {
namespace {

// Code points above 0xFFFF, such as 0x1F780, become two QChars, so symbols are handled as strings
// and not as single characters.
QString Symbol(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

/// Every test starts on a system that has never recorded a recent symbol.
class SymbolTableTest : public ::testing::Test {
protected:
    // Cleared before the test as well as after it, because the settings outlast the process and an
    // aborted run may have left an entry.
    SymbolTableTest() { QSettings().remove(QStringLiteral("recentSymbols")); }
    ~SymbolTableTest() override { QSettings().remove(QStringLiteral("recentSymbols")); }

    static QStringList Recent() { return QSettings().value(QStringLiteral("recentSymbols")).toStringList(); }

    /// Scrolls the symbol into the shown rows and clicks its cell.
    static void Click(SymbolTableWidget& table, const QString& symbol)
    {
        const qsizetype index = table.GetVisibleSymbols().indexOf(symbol);
        // Ends this helper alone; the test that called it goes on.
        ASSERT_GE(index, 0) << symbol.toStdString();
        QScrollBar& bar = *table.verticalScrollBar();
        // One scroll unit is one row. Index 101 (0x2605) is in row 12, column 5.
        bar.setValue(static_cast<int>(index / 8));
        // The bar limits its value near the end, so the row on screen is worked out from the value
        // it really took. For index 101 that is row 0, and the click goes to (220, 20), the middle
        // of the cell.
        const int row = static_cast<int>(index / 8) - bar.value();
        const int column = static_cast<int>(index % 8);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(column * 40 + 20, row * 40 + 20));
    }
};

TEST_F(SymbolTableTest, AFreshTableShowsTheDefaultBlocksFiveRowsAtATime)
{
    SymbolTableWidget table;
    const QStringList& symbols = table.GetVisibleSymbols();
    // The blocks hold 96, 256, 192, 256 and 128 symbols, 928 together.
    ASSERT_EQ(symbols.size(), 928);
    // The first symbol of each block, where the block before it ends.
    EXPECT_EQ(symbols[0], Symbol(0x25A0));
    EXPECT_EQ(symbols[95], Symbol(0x25FF));
    EXPECT_EQ(symbols[96], Symbol(0x2600));
    EXPECT_EQ(symbols[352], Symbol(0x2700));
    EXPECT_EQ(symbols[544], Symbol(0x2B00));
    EXPECT_EQ(symbols[800], Symbol(0x1F780));
    EXPECT_EQ(symbols[927], Symbol(0x1F7FF));
    EXPECT_EQ(symbols, SymbolTableWidget::GetDefaultSymbols());

    const QScrollBar& bar = *table.verticalScrollBar();
    EXPECT_EQ(bar.minimum(), 0);
    // 928 symbols fill 116 rows of eight; with five shown, 111 remain to scroll.
    EXPECT_EQ(bar.maximum(), 111);
    EXPECT_EQ(bar.pageStep(), 5);
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    table.adjustSize();
    table.show();
    // Eight columns and five rows of 40 pixels, plus one pixel for the closing grid line.
    EXPECT_EQ(table.viewport()->size(), QSize(321, 201));
}

TEST_F(SymbolTableTest, TheCellUnderAPointFollowsTheScrolledRow)
{
    SymbolTableWidget table;
    struct Case {
        int scroll;
        QPoint point;
        QString symbol;
    };
    // A cell covers 40 pixels from its left and top line: x = 39 is still in the first column and
    // x = 40 in the second. One row down adds eight symbols. (319, 199) is row 4, column 7, so
    // index 39; scrolled by 111 it is row 115 and index 927, the last.
    const std::vector<Case> cases = {
        {0, {0, 0}, Symbol(0x25A0)},
        {0, {39, 39}, Symbol(0x25A0)},
        {0, {40, 0}, Symbol(0x25A1)},
        {0, {0, 40}, Symbol(0x25A8)},
        {0, {319, 199}, Symbol(0x25A0 + 39)},
        // The closing grid lines and what lies outside the cells hold no symbol.
        {0, {320, 10}, QString()},
        {0, {10, 200}, QString()},
        {0, {-1, 10}, QString()},
        {1, {0, 0}, Symbol(0x25A8)},
        {111, {319, 199}, Symbol(0x1F7FF)},
    };
    for (const Case& c : cases) {
        table.verticalScrollBar()->setValue(c.scroll);
        EXPECT_EQ(table.GetSymbolAt(c.point), c.symbol) << c.scroll << " " << c.point.x() << "," << c.point.y();
    }
    // Past the last symbol of a short list.
    SymbolTableWidget few({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 5, 8);
    // x = 85 falls in column 2, the third symbol; x = 125 in column 3 and y = 45 in row 1 are past
    // the end.
    EXPECT_EQ(few.GetSymbolAt({85, 5}), QStringLiteral("c"));
    EXPECT_EQ(few.GetSymbolAt({125, 5}), QString());
    EXPECT_EQ(few.GetSymbolAt({5, 45}), QString());
    EXPECT_EQ(few.verticalScrollBar()->maximum(), 0);
}

TEST_F(SymbolTableTest, ClickedSymbolsComeFirstInTheNextTableMostRecentFirstAndOnlyOnce)
{
    const QString star = Symbol(0x2605);
    const QString circle = Symbol(0x25CF);
    {
        SymbolTableWidget table;
        QSignalSpy clicked(&table, &SymbolTableWidget::Clicked);
        Click(table, star);
        Click(table, circle);
        ASSERT_EQ(clicked.count(), 2);
        EXPECT_EQ(clicked[0][0].toString(), star);
        EXPECT_EQ(clicked[1][0].toString(), circle);
        // The open table keeps its order.
        EXPECT_EQ(table.GetVisibleSymbols()[0], Symbol(0x25A0));
    }
    EXPECT_EQ(Recent(), (QStringList{circle, star}));

    // The saved list is read when a table is created, so the clicks show up in this one.
    SymbolTableWidget next;
    const QStringList& symbols = next.GetVisibleSymbols();
    ASSERT_EQ(symbols.size(), 928);
    // The recent symbols are moved, not copied: the total stays 928 and each appears once.
    EXPECT_EQ(symbols.mid(0, 4), (QStringList{circle, star, Symbol(0x25A0), Symbol(0x25A1)}));
    EXPECT_EQ(symbols.count(star), 1);
    EXPECT_EQ(symbols.count(circle), 1);

    // Clicking the most recent symbol again changes nothing.
    next.verticalScrollBar()->setValue(0);
    // The first cell now holds the circle, which is already the most recent symbol.
    QTest::mouseClick(next.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(Recent(), (QStringList{circle, star}));
    // A click past the last symbol does nothing.
    SymbolTableWidget few({QStringLiteral("a")}, 5, 8);
    QSignalSpy nothing(&few, &SymbolTableWidget::Clicked);
    // This table shows the two recent symbols and "a", columns 0 to 2. x = 140 is column 3, just
    // past them.
    QTest::mouseClick(few.viewport(), Qt::LeftButton, {}, QPoint(140, 20));
    EXPECT_EQ(nothing.count(), 0);
    EXPECT_EQ(Recent(), (QStringList{circle, star}));
    // Recent symbols that the given list lacks still come first.
    EXPECT_EQ(few.GetVisibleSymbols(), (QStringList{circle, star, QStringLiteral("a")}));
}

TEST_F(SymbolTableTest, AMissingOrUnreadableRecentListGivesNoRecentSymbols)
{
    // Nothing stored, a list holding an empty string, and a value of another type. None of them
    // may add a cell.
    for (const QVariant& stored : {QVariant(), QVariant(QStringList{QString()}), QVariant(QVariantMap{{"x", 1}})}) {
        QSettings().setValue(QStringLiteral("recentSymbols"), stored);
        SymbolTableWidget table({QStringLiteral("a"), QStringLiteral("b")}, 5, 8);
        EXPECT_EQ(table.GetVisibleSymbols(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}))
            << stored.typeName();
    }
}

TEST_F(SymbolTableTest, TheFilterKeepsSymbolsWhoseNamesContainItInAnyCase)
{
    SymbolTableWidget table;
    for (const QString& filter : {QStringLiteral("square"), QStringLiteral("SQUARE"), QStringLiteral("Square")}) {
        table.SetFilter(filter);
        const QStringList& kept = table.GetVisibleSymbols();
        ASSERT_FALSE(kept.isEmpty());
        EXPECT_LT(kept.size(), 928);
        EXPECT_EQ(kept[0], Symbol(0x25A0)) << "BLACK SQUARE";
        EXPECT_FALSE(kept.contains(Symbol(0x25CF))) << "BLACK CIRCLE";
        for (const QString& symbol : kept) {
            // Unicode names are in capitals, so the comparison uses capitals whatever case was
            // typed.
            EXPECT_TRUE(SymbolTableWidget::GetSymbolName(symbol).contains(QStringLiteral("SQUARE")))
                << SymbolTableWidget::GetSymbolName(symbol).toStdString();
        }
        // Rounds up, so a part-filled last row counts: 9 symbols take (9 + 7) / 8 = 2 rows.
        const int rows = static_cast<int>((kept.size() + 7) / 8);
        EXPECT_EQ(table.verticalScrollBar()->maximum(), std::max(rows - 5, 0));
    }
    // A few matches fit into the five rows: no scrolling.
    table.SetFilter(QStringLiteral("black star"));
    // mid() gives an empty list when there is no match, where an index would be out of range.
    EXPECT_EQ(table.GetVisibleSymbols().mid(0, 1), QStringList{Symbol(0x2605)});
    // 40 cells are five rows of eight, the most that fits without scrolling.
    EXPECT_LE(table.GetVisibleSymbols().size(), 40);
    EXPECT_EQ(table.verticalScrollBar()->maximum(), 0);
    table.SetFilter(QStringLiteral("no such name"));
    EXPECT_TRUE(table.GetVisibleSymbols().isEmpty());
    EXPECT_EQ(table.GetSymbolAt({5, 5}), QString());
    table.SetFilter(QString());
    EXPECT_EQ(table.GetVisibleSymbols().size(), 928);
    // Removing the filter must restore the scroll range along with the symbols.
    EXPECT_EQ(table.verticalScrollBar()->maximum(), 111);
}

TEST_F(SymbolTableTest, AnEmptyFilterRestoresTheRecentSymbolsFirstAndNamelessOnesPassOnlyIt)
{
    const QString unassigned = Symbol(0x2B74);
    // The test depends on this code point having no name, so it stops here if the name data gives
    // it one.
    ASSERT_EQ(SymbolTableWidget::GetSymbolName(unassigned), QString());
    EXPECT_EQ(SymbolTableWidget::GetSymbolName(Symbol(0x1F780)), QStringLiteral("BLACK LEFT-POINTING ISOSCELES RIGHT TRIANGLE"));
    QSettings().setValue(QStringLiteral("recentSymbols"), QStringList{Symbol(0x25CF)});
    SymbolTableWidget table({Symbol(0x25A0), unassigned, Symbol(0x25CF), Symbol(0x25CB)}, 5, 8);
    table.SetFilter(QStringLiteral("black"));
    // The circle comes first as a recent symbol though it stands third in the given list. The
    // white circle does not match, and a symbol without a name cannot match a filter that has
    // text.
    EXPECT_EQ(table.GetVisibleSymbols(), (QStringList{Symbol(0x25CF), Symbol(0x25A0)}));
    table.SetFilter(QString());
    EXPECT_EQ(table.GetVisibleSymbols(), (QStringList{Symbol(0x25CF), Symbol(0x25A0), unassigned, Symbol(0x25CB)}));
}

TEST_F(SymbolTableTest, PaintsAGridOfCellsOnTheBaseColour)
{
    // Blank symbols leave the cells empty, so only the grid shows.
    SymbolTableWidget table({QStringLiteral(" ")}, 2, 3);
    table.adjustSize();
    table.show();
    ASSERT_EQ(table.viewport()->size(), QSize(121, 81));
    const QImage image = table.viewport()->grab().toImage();
    const QPalette& colors = table.viewport()->palette();
    const QColor text = colors.color(QPalette::Text);
    const QColor base = colors.color(QPalette::Base);
    // Points on the lines at x = 0, 40 and 120 and at y = 40 and 80, away from the crossings. The
    // outer edges are included, as they are the easiest to lose.
    for (const QPoint& line : {QPoint(0, 20), QPoint(40, 20), QPoint(120, 60), QPoint(20, 40), QPoint(100, 80)}) {
        EXPECT_EQ(image.pixelColor(line), text) << line.x() << "," << line.y();
    }
    // (101, 41) lies one pixel below a line, so a line two pixels thick would fail.
    for (const QPoint& inside : {QPoint(20, 20), QPoint(60, 60), QPoint(101, 41)}) {
        EXPECT_EQ(image.pixelColor(inside), base) << inside.x() << "," << inside.y();
    }
}

TEST_F(SymbolTableTest, TheToolTipNamesTheSymbolUnderThePointerOnARealDisplay)
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        GTEST_SKIP() << "tool tips need a real X server (run under xvfb-run)";
    }
    SymbolTableWidget table;
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    // Sent to the viewport as the pointer would; the viewport leaves it to the table.
    const QPoint cell(60, 20);
    // Carries the position twice, in viewport and in screen coordinates. (60, 20) is column 1 of
    // the first row, which holds U+25A1, WHITE SQUARE.
    QHelpEvent event(QEvent::ToolTip, cell, table.viewport()->mapToGlobal(cell));
    QApplication::sendEvent(table.viewport(), &event);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("WHITE SQUARE"));
    // The tip would otherwise stay open into the next test.
    QToolTip::hideText();
}

TEST_F(SymbolTableTest, ThePickerFiltersItsTableAndPassesClicksOn)
{
    SymbolPickerWidget picker;
    QLineEdit& filter = picker.GetFilterEdit();
    EXPECT_EQ(filter.placeholderText(), QStringLiteral("Filter symbols"));
    EXPECT_TRUE(filter.isClearButtonEnabled());
    EXPECT_EQ(picker.GetTable().GetVisibleSymbols().size(), 928);
    // Typed key by key, so the table has to follow the edit as it changes, without Return.
    QTest::keyClicks(&filter, QStringLiteral("arrow"));
    const QStringList& arrows = picker.GetTable().GetVisibleSymbols();
    ASSERT_FALSE(arrows.isEmpty());
    EXPECT_TRUE(SymbolTableWidget::GetSymbolName(arrows[0]).contains(QStringLiteral("ARROW")));
    QSignalSpy clicked(&picker, &SymbolPickerWidget::Clicked);
    // The first cell of the filtered table, so the picker must pass on arrows[0].
    QTest::mouseClick(picker.GetTable().viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), arrows[0]);
}

TEST_F(SymbolTableTest, SetSymbolSignalsOnlyAChange)
{
    SymbolEdit edit;
    EXPECT_TRUE(edit.isEditable());
    EXPECT_EQ(edit.minimumContentsLength(), 1);
    // The box has no items of its own; the symbols come from the picker popup.
    EXPECT_EQ(edit.count(), 0);
    QSignalSpy changed(&edit, &SymbolEdit::SymbolChanged);
    edit.SetSymbol(QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(edit.GetSymbol(), QStringLiteral("x"));
    edit.SetSymbol(QStringLiteral("x"));
    EXPECT_EQ(changed.count(), 1);
    // A typed symbol signals when the edit ends.
    edit.lineEdit()->setFocus();
    // With the old text selected, "*" replaces "x" instead of being added to it.
    edit.lineEdit()->selectAll();
    QTest::keyClicks(edit.lineEdit(), QStringLiteral("*"));
    // Typing alone does not signal; Return ends the edit and does.
    EXPECT_EQ(changed.count(), 1);
    QTest::keyClick(edit.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(edit.GetSymbol(), QStringLiteral("*"));
}

TEST_F(SymbolTableTest, PickingASymbolSetsItClosesThePickerAndSignalsInOrder)
{
    SymbolEdit edit;
    // Set before the connections are made, so this change is not recorded in `order`.
    edit.SetSymbol(Symbol(0x25A1));
    std::vector<QString> order;
    QObject::connect(&edit, &SymbolEdit::SymbolChanged, [&] { order.push_back(QStringLiteral("changed")); });
    QObject::connect(&edit, &SymbolEdit::SymbolPicked, [&] { order.push_back(QStringLiteral("picked")); });
    // Both rounds pick U+25A0: the first time it leads the default symbols, the second time it
    // also leads as the most recent one.
    for (const QPoint& cell : {QPoint(20, 20), QPoint(20, 20)}) {
        edit.showPopup();
        SymbolPickerWidget* picker = edit.GetPopup();
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->isWindow());
        EXPECT_EQ(picker->windowType(), Qt::Popup);
        EXPECT_TRUE(picker->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(picker->parentWidget(), &edit);
        QTest::mouseClick(picker->GetTable().viewport(), Qt::LeftButton, {}, cell);
        // The edit forgets the popup at once, while the closed picker still exists until its
        // deferred deletion. That is why the next line can still use the pointer.
        EXPECT_EQ(edit.GetPopup(), nullptr);
        EXPECT_FALSE(picker->isVisible());
        // No event loop runs here to carry out deferred deletions, so they are sent by hand. The
        // old picker is gone before the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(edit.GetSymbol(), Symbol(0x25A0));
    // The second pick chose the symbol already shown: no change, only the pick.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("changed"), QStringLiteral("picked"), QStringLiteral("picked")}));
    // The picked symbol is now the most recent one.
    EXPECT_EQ(Recent(), QStringList{Symbol(0x25A0)});
}

}  // namespace
}  // namespace mw::gui
