/*
 * Writes tables to workbook files, reads them back and compares cells, formats, fonts, fills and
 * document properties. The fixture fills a 3 by 3 table, and its Export saves it and returns the
 * parsed file, so many tests change the table, export once and look up cells by address. Flags
 * choose the headers, the last row and the last column, which shifts addresses: with the column
 * header, table row 0 is sheet row 2. Two tests write an ExcelSheetSnapshot directly instead, one
 * built by hand and one taken from the table.
 */
#include <limits>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLinearGradient>
#include <QTemporaryDir>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include "GuiTestUtils.h"
#include "WorkbookReader.h"
#include "domain/project/Project.h"
#include "gui/document/Document.h"
#include "gui/foundation/CustomTypes.h"
#include "gui/tables/ExcelExport.h"
#include "gui/tables/TableWidget.h"
#include "importexport/excel/XlsxWorkbook.h"
#include "utils/Log.h"

namespace mw::gui {
namespace {

using test::ReadWorkbook;
using test::Workbook;

class TableExportTest : public ::testing::Test {
protected:
    /// Three columns "a".."c", rows of the numbers 1.5, 2.5, 3.5 plus ten times the row.
    TableExportTest()
    {
        // The row count is not set, as SetData adds rows when needed. Values tell their place:
        // 23.5 is row 2, column 2.
        m_table.SetColumnCount(3);
        m_table.SetHorizontalHeaderLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                m_table.SetData(row, column, 10.0 * row + column + 1.5);
            }
        }
    }

    // Goes through a real file, so the checks see what a reader of the workbook gets. The decimals
    // apply to numbers that bring no format of their own.
    Workbook Export(unsigned flags, int decimals = 2)
    {
        // A new name per call lets one test export several times without overwriting a file.
        const QString fileName = m_folder.filePath(QStringLiteral("table%1.xlsx").arg(++m_exports));
        m_table.ExportToExcel(fileName, flags, decimals);
        return ReadWorkbook(fileName);
    }

    QTemporaryDir m_folder;
    int m_exports = 0;
    TableWidget m_table;
};

TEST_F(TableExportTest, HeadersAndLastRowAndColumnFollowTheFlags)
{
    // 255 turns on the column header, the last row and the last column together, so the three rows
    // end at sheet row 4.
    Workbook all = Export(255);
    EXPECT_EQ(all.Find(QStringLiteral("A1"))->value, QStringLiteral("a"));
    EXPECT_EQ(all.Find(QStringLiteral("C1"))->value, QStringLiteral("c"));
    EXPECT_EQ(all.Find(QStringLiteral("A2"))->value, QStringLiteral("1.5"));
    EXPECT_EQ(all.Find(QStringLiteral("C4"))->value, QStringLiteral("23.5"));
    EXPECT_EQ(all.GetFormat(QStringLiteral("A2")), QStringLiteral("0.00"));
    // Without their flags the last row and column are left out: A4 and C2 are missing, while B3,
    // table cell (1, 1), remains.
    Workbook partial = Export(TableWidget::ExportHorizontalHeader);
    EXPECT_NE(partial.Find(QStringLiteral("B3")), nullptr);
    EXPECT_EQ(partial.Find(QStringLiteral("A4")), nullptr);
    EXPECT_EQ(partial.Find(QStringLiteral("C2")), nullptr);
    // Without a header the data starts in A1. A decimals value of -128 gives the General format
    // instead of a fixed number of places.
    Workbook bare = Export(TableWidget::ExportLastRow | TableWidget::ExportLastColumn, -128);
    EXPECT_EQ(bare.Find(QStringLiteral("A1"))->value, QStringLiteral("1.5"));
    EXPECT_EQ(bare.GetFormat(QStringLiteral("A1")), QStringLiteral("General"));
}

TEST_F(TableExportTest, AVisibleRowHeaderFillsColumnA)
{
    // While hidden, the row header takes no column. Once shown it fills column A, moves the data
    // to B and leaves the corner A1 unwritten.
    m_table.verticalHeader()->show();
    m_table.NumberRows(0);
    Workbook workbook = Export(255);
    EXPECT_EQ(workbook.Find(QStringLiteral("A1")), nullptr);
    EXPECT_EQ(workbook.Find(QStringLiteral("B1"))->value, QStringLiteral("a"));
    EXPECT_EQ(workbook.Find(QStringLiteral("A2"))->value, QStringLiteral("1"));
    EXPECT_EQ(workbook.Find(QStringLiteral("A4"))->value, QStringLiteral("3"));
    EXPECT_EQ(workbook.Find(QStringLiteral("B2"))->value, QStringLiteral("1.5"));
}

TEST_F(TableExportTest, ValuesAndFormatsByType)
{
    // A NumberItem brings its own decimals as its third member, which win over the 2 passed to
    // Export: 3 gives 0.000. The number is not scaled: 0.25 is stored as it is, and the format 0%
    // displays it as 25%.
    m_table.SetItemData(0, 0, NumberItem{0.25, 2, 0, false, {}, {}, {}});
    m_table.SetItemData(0, 1, NumberItem{12.3456, 6, 3, false, QStringLiteral("m³"), {}, {}});
    m_table.SetItemData(0, 2, NumberItem{7.6, 4, 0, false, {}, {}, {}});
    m_table.SetData(1, 0, QStringLiteral("12"));
    m_table.SetData(1, 1, QStringLiteral("12a"));
    m_table.SetData(1, 2, true);
    m_table.SetData(2, 0, QDate(2024, 1, 2));
    m_table.SetItemData(2, 1, NumberItem{std::nullopt, 0, 2, false, {}, {}, {}});
    m_table.SetBold(2, 1, true);
    Workbook workbook = Export(255);
    EXPECT_EQ(workbook.Find(QStringLiteral("A2"))->value, QStringLiteral("0.25"));
    EXPECT_EQ(workbook.GetFormat(QStringLiteral("A2")), QStringLiteral("0%"));
    // The unit goes into the number format as quoted text, not into the cell's value.
    EXPECT_EQ(workbook.GetFormat(QStringLiteral("B2")), QStringLiteral("0.000\" m³\""));
    EXPECT_EQ(workbook.GetFormat(QStringLiteral("C2")), QStringLiteral("0"));
    EXPECT_EQ(workbook.Find(QStringLiteral("A3"))->type, QStringLiteral("s"));
    EXPECT_EQ(workbook.Find(QStringLiteral("A3"))->value, QStringLiteral("12"));
    EXPECT_EQ(workbook.Find(QStringLiteral("B3"))->type, QStringLiteral("s"));
    EXPECT_EQ(workbook.Find(QStringLiteral("B3"))->value, QStringLiteral("12a"));
    EXPECT_EQ(workbook.Find(QStringLiteral("C3"))->type, QStringLiteral("b"));
    EXPECT_EQ(workbook.Find(QStringLiteral("C3"))->value, QStringLiteral("1"));
    // 2024-01-02 00:00 is day 45293 of the workbook's calendar.
    EXPECT_EQ(workbook.Find(QStringLiteral("A4"))->value.toDouble(), 45293.0);
    EXPECT_TRUE(workbook.GetFormat(QStringLiteral("A4")).contains(QLatin1String("yy")));
    // A number without value is a blank that keeps its format.
    const test::WorkbookCell* cleared = workbook.Find(QStringLiteral("B4"));
    ASSERT_NE(cleared, nullptr);
    EXPECT_TRUE(cleared->value.isEmpty());
    EXPECT_TRUE(workbook.GetFont(QStringLiteral("B4")).bold);
    EXPECT_EQ(workbook.GetFormat(QStringLiteral("B4")), QStringLiteral("0.00"));
}

TEST_F(TableExportTest, ACellsKindFollowsItsValuesTypeNeverItsText)
{
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // The first four texts look like numbers and would lose zeros, spaces or a sign if converted,
    // so they must come back unchanged as text. A null in written skips the comparison of the
    // content but not of the type.
    const struct {
        QVariant value;
        const char* type;  ///< the cell's type attribute: "s" text, "" a number
        const char* written;
    } cases[] = {
        {QStringLiteral("007"), "s", "007"},
        {QStringLiteral("1e3"), "s", "1e3"},
        {QStringLiteral(" 12.50 "), "s", " 12.50 "},
        {QStringLiteral("-0"), "s", "-0"},
        {7, "", "7"},
        {qlonglong(1) << 40, "", "1099511627776"},
        {2.5, "", "2.5"},
        // A workbook holds no infinite numbers nor NaN: the cell holds the text shown.
        {kInfinity, "s", "inf"},
        {-kInfinity, "s", "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "s", "nan"},
        {QVariant::fromValue(NumberItem{kInfinity, 0, 2, false, {}, {}, {}}), "s", nullptr},
    };
    m_table.SetRowCount(0);
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        m_table.SetItemData(row, 0, cases[row].value);
    }
    // No header row is written, so the case at index row is found at A(row + 1).
    const Workbook workbook = Export(TableWidget::ExportLastRow | TableWidget::ExportLastColumn);
    for (int row = 0; row < static_cast<int>(std::size(cases)); ++row) {
        const test::WorkbookCell* cell = workbook.Find(QStringLiteral("A%1").arg(row + 1));
        ASSERT_NE(cell, nullptr) << row;
        EXPECT_EQ(cell->type, QString::fromLatin1(cases[row].type)) << row;
        if (cases[row].written != nullptr) {
            EXPECT_EQ(cell->value, QString::fromUtf8(cases[row].written)) << row;
        }
    }
    // The program's own reader refuses a number it cannot read, as spreadsheets do.
    const QString fileName = m_folder.filePath(QStringLiteral("table%1.xlsx").arg(m_exports));
    EXPECT_NO_THROW(importexport::XlsxWorkbook(QFile::encodeName(fileName).toStdString()));
}

TEST_F(TableExportTest, EveryWriterLeavesNumbersThatAreNotFiniteEmptyAndCutsTooLongTexts)
{
    ExcelSheetSnapshot sheet;
    // Callers fill the returned cell at once, before the next add, as growing the list may move
    // its elements.
    const auto add = [&sheet](unsigned row, ExcelSheetSnapshot::Kind kind) -> ExcelSheetSnapshot::Cell& {
        ExcelSheetSnapshot::Cell& cell = sheet.cells.emplace_back();
        cell.row = row;
        cell.kind = kind;
        return cell;
    };
    add(0, ExcelSheetSnapshot::Kind::Number).number = std::numeric_limits<double>::infinity();
    add(1, ExcelSheetSnapshot::Kind::Number).number = std::numeric_limits<double>::quiet_NaN();
    // Characters beyond the basic plane count twice, as the spreadsheet counts them.
    const QString wide = QString::fromUtf8("\U0001F600");
    // The limit is 32767 UTF-16 units, not bytes, which the accented case would exceed much
    // earlier. The wide character repeated 16384 times makes 32768 units; cutting at 32767 would
    // split the last pair, so 32766 remain.
    const struct {
        QString text;
        qsizetype kept;
    } texts[] = {
        {QString(32767, QLatin1Char('a')), 32767},
        {QString(32768, QLatin1Char('a')), 32767},
        {QString(40000, QChar(0xE9)), 32767},
        {wide.repeated(16384), 32766},
    };
    for (unsigned i = 0; i < std::size(texts); ++i) {
        add(2 + i, ExcelSheetSnapshot::Kind::Text).text = texts[i].text.toStdString();
    }
    // Lands in sheet row 7, after the long texts, to show that a cut cell does not stop the rest.
    add(2 + std::size(texts), ExcelSheetSnapshot::Kind::Number).number = 1.5;
    const QString fileName = m_folder.filePath(QStringLiteral("written.xlsx"));
    // Has to exist before the write to catch the messages about cut cells.
    utils::LogCapture log;
    WriteExcelWorkbook(sheet, fileName);
    const Workbook workbook = ReadWorkbook(fileName);
    // The writer leaves these cells out, whereas exporting a table turns such values into text
    // first.
    EXPECT_EQ(workbook.Find(QStringLiteral("A1")), nullptr);
    EXPECT_EQ(workbook.Find(QStringLiteral("A2")), nullptr);
    for (unsigned i = 0; i < std::size(texts); ++i) {
        const QString reference = QStringLiteral("A%1").arg(3 + i);
        ASSERT_NE(workbook.Find(reference), nullptr) << i;
        EXPECT_EQ(workbook.Find(reference)->value, texts[i].text.left(texts[i].kept)) << i;
        // The message must appear exactly when a text was shortened: for A4 to A6, but not for A3,
        // which just fits.
        EXPECT_EQ(log.GetText().find(("cell " + reference + " is cut").toStdString()) != std::string::npos,
                  texts[i].kept < texts[i].text.size())
            << i;
    }
    EXPECT_EQ(workbook.Find(QStringLiteral("A7"))->value, QStringLiteral("1.5"));
    EXPECT_NO_THROW(importexport::XlsxWorkbook(QFile::encodeName(fileName).toStdString()));
}

TEST_F(TableExportTest, FontsColoursAndFills)
{
    m_table.SetBold(0, 0, true);
    m_table.SetFontFamily(0, 1, QStringLiteral("DejaVu Serif"));
    m_table.SetForeground(0, 2, QColor(0x12, 0x34, 0x56));
    m_table.SetBackground(1, 0, QColor(0xAB, 0xCD, 0xEF));
    QLinearGradient gradient(0, 0, 10, 10);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    m_table.SetBackground(1, 1, QBrush(gradient));
    Workbook workbook = Export(255);
    const test::WorkbookFont& bold = workbook.GetFont(QStringLiteral("A2"));
    EXPECT_TRUE(bold.bold);
    EXPECT_EQ(bold.name, workbook.fonts.front().name);
    // Just the end is compared, as a workbook colour can carry an alpha part in front.
    EXPECT_TRUE(bold.color.endsWith(QLatin1String("000000"))) << bold.color.toStdString();
    EXPECT_EQ(workbook.GetFont(QStringLiteral("B2")).name, QStringLiteral("DejaVu Serif"));
    EXPECT_FALSE(workbook.GetFont(QStringLiteral("B2")).bold);
    EXPECT_TRUE(workbook.GetFont(QStringLiteral("C2")).color.endsWith(QLatin1String("123456")));
    // Goes from the cell's style number to the fill number and then to the fill, a pair of pattern
    // and colour. The cell must exist, as Find returns null for a missing one.
    const auto fill = [&workbook](const char* reference) {
        return workbook.fills.at(
            static_cast<std::size_t>(workbook.styleFills.at(workbook.Find(QString::fromLatin1(reference))->style)));
    };
    EXPECT_EQ(fill("A3").first, QStringLiteral("solid"));
    EXPECT_TRUE(fill("A3").second.endsWith(QLatin1String("ABCDEF")));
    // A gradient is not flattened into a solid colour, and C3, without any background, gets no
    // solid fill either.
    EXPECT_NE(fill("B3").first, QStringLiteral("solid"));
    EXPECT_NE(fill("C3").first, QStringLiteral("solid"));
}

TEST_F(TableExportTest, OneFormatPerDistinctStyle)
{
    m_table.SetRowCount(0);
    // 1500 cells share two looks, bold in even rows and plain in odd ones. One format per cell
    // would far exceed the bound of 6, which leaves room for a few besides these two.
    for (int row = 0; row < 500; ++row) {
        for (int column = 0; column < 3; ++column) {
            m_table.SetData(row, column, row * 1.0);
            m_table.SetBold(row, column, row % 2 == 0);
        }
    }
    Workbook workbook = Export(255);
    EXPECT_EQ(workbook.Find(QStringLiteral("C500"))->value, QStringLiteral("498"));
    EXPECT_LE(workbook.styleFormats.size(), 6u);
}

TEST_F(TableExportTest, AnEmptyTableWithoutItsLastRowFailsBeforeWriting)
{
    m_table.SetRowCount(0);
    const QString fileName = m_folder.filePath(QStringLiteral("empty.xlsx"));
    // Leaving out the last row of a table with no rows gives a count of -1, which fails the
    // numeric conversion. That has to happen before a file is created.
    EXPECT_THROW(m_table.ExportToExcel(fileName, 0, 2), boost::numeric::bad_numeric_cast);
    EXPECT_FALSE(QFile::exists(fileName));
    // With 255 the empty table gets past that point, and the missing folder raises another type of
    // error.
    EXPECT_THROW(m_table.ExportToExcel(m_folder.filePath(QStringLiteral("missing/x.xlsx")), 255, 2),
                 std::runtime_error);
}

TEST(ExcelFormatTest, NumberFormats)
{
    // Decimals set the zeros after the point. A negative count such as -3 is treated as 0, apart
    // from -128. A unit is quoted with a space in front.
    EXPECT_EQ(MakeNumberFormat(2, QString()), QStringLiteral("0.00"));
    EXPECT_EQ(MakeNumberFormat(0, QString()), QStringLiteral("0"));
    EXPECT_EQ(MakeNumberFormat(-3, QString()), QStringLiteral("0"));
    EXPECT_EQ(MakeNumberFormat(2, QStringLiteral("m")), QStringLiteral("0.00\" m\""));
    EXPECT_EQ(MakeNumberFormat(-128, QString()), QStringLiteral("General"));
    EXPECT_THROW(MakeExcelDateTime(date::Date()), std::runtime_error);
}

TEST_F(TableExportTest, ASnapshotKeepsItsCellsWhenTheTableIsRebuilt)
{
    m_table.SetBold(1, 1, true);
    // The snapshot holds its own values and styles, so clearing and refilling the table must not
    // show in the file. The decimals are fixed here as well: 1 gives 0.0.
    const ExcelSheetSnapshot snapshot = m_table.MakeExcelSnapshot(255, 1);
    m_table.Clear();
    m_table.SetData(0, 0, QStringLiteral("rebuilt"));
    const QString fileName = m_folder.filePath(QStringLiteral("snapshot.xlsx"));
    WriteExcelWorkbook(snapshot, fileName);
    const Workbook workbook = ReadWorkbook(fileName);
    EXPECT_EQ(workbook.Find(QStringLiteral("A1"))->value, QStringLiteral("a"));
    EXPECT_EQ(workbook.Find(QStringLiteral("A2"))->value, QStringLiteral("1.5"));
    EXPECT_EQ(workbook.Find(QStringLiteral("C4"))->value, QStringLiteral("23.5"));
    EXPECT_EQ(workbook.GetFormat(QStringLiteral("A2")), QStringLiteral("0.0"));
    // B3 is the bold cell (1, 1) below the header row; B2 shows that its style did not spread.
    EXPECT_TRUE(workbook.GetFont(QStringLiteral("B3")).bold);
    EXPECT_FALSE(workbook.GetFont(QStringLiteral("B2")).bold);
}

class TableExportProjectTest : public test::GuiTest {};

TEST_F(TableExportProjectTest, TheTitleOfAnUnsavedDocumentIsTheProjectName)
{
    // Applies to the whole process and is read during the export, which appends it to the display
    // name as the creator.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8"));
    // The table is never given a project, so the export has to look up the name by itself.
    InTransaction([this] { Project().SetName("Ring road"); });
    QTemporaryDir folder;
    TableWidget table;
    table.SetData(0, 0, 1.0);
    const QString fileName = folder.filePath(QStringLiteral("t.xlsx"));
    table.ExportToExcel(fileName, 255, 0);
    const Workbook workbook = ReadWorkbook(fileName);
    EXPECT_EQ(workbook.title, QStringLiteral("Ring road"));
    EXPECT_EQ(workbook.creator, QGuiApplication::applicationDisplayName() + QStringLiteral(" 9.8"));
}

TEST_F(TableExportProjectTest, TheTitleOfASavedDocumentNamesItsFileWithoutTheFolder)
{
    InTransaction([this] { Project().SetName("Ring road"); });
    QTemporaryDir folder;
    // Saving gives the document a file, whose name then follows the project name in brackets. It
    // has to come before the export, which reads the title at that moment.
    Doc().Save(folder.filePath(QStringLiteral("ring.mwproj")));
    TableWidget table;
    table.SetData(0, 0, 1.0);
    const QString fileName = folder.filePath(QStringLiteral("t.xlsx"));
    table.ExportToExcel(fileName, 255, 0);
    EXPECT_EQ(ReadWorkbook(fileName).title, QStringLiteral("Ring road (ring.mwproj)"));
}

}  // namespace
}  // namespace mw::gui
