/*
 * Checks the import of quantity sheets from workbook files that the tests write to disk and read
 * back. The first test pins the layout that is guessed on opening, and the next two call the cell
 * readers and the column analysis directly on a worksheet. The rest go through m_importer, where a
 * sheet is opened first, its guessed settings are replaced by Configure where a test needs fixed
 * ones, and roles or previews are queried last. Rows and columns count from 1 throughout, and -1
 * stands for a row that is not set.
 */
#include <map>
#include <string>
#include <vector>

#include <boost/numeric/conversion/converter_policies.hpp>

#include <gtest/gtest.h>

#include "excel/ExcelImportFixture.h"
#include "importexport/Exception.h"
#include "importexport/excel/XlsxWorkbook.h"

namespace mw::importexport::test {
namespace {

using Importer = ExcelQuantityImporter;
using ColumnType = Importer::ColumnType;
using CellRole = Importer::CellRole;
using Types = std::unordered_map<int, ColumnType>;

// Makes a std::string of a literal before it reaches CellValue. A bare literal is a pointer, which
// older rules for std::variant convert to bool rather than to a string, so the cell would hold
// TRUE instead of the text.
std::string Text(const char* text)
{
    return text;
}

// Each case writes a sheet, opens it and compares the guessed settings in full. In "stations from
// row 5" the numbers of column 2 begin in row 5, so the unit row is 4 and the material row 3; row
// 7 holds just a note in column 4, so the amounts end at row 6. In "the leftmost column with a
// number decides" the 99 in row 4 of column 3 does not count, because column 2 has its first
// number in row 6.
TEST_F(ExcelImportTest, DetectsTheLayoutFromWhereTheNumbersAre)
{
    const auto station = ColumnType::STATION;
    const auto location = ColumnType::LOCATION;
    const auto quantity = ColumnType::QUANTITY;
    const struct {
        const char* what;
        SheetSpec sheet;
        // The three cases without a usable layout expect the rows 1, 2 and 3, a last amount row of
        // -1 and no column types.
        int materialRow;
        int unitRow;
        int firstAmountRow;
        int lastAmountRow;
        // Compared as a whole map, so a column without a type must be absent. In the last case
        // column 2 has a unit and column 3 has none: column 3 becomes the intersection length and
        // column 2 gets no entry. Column 1 is a station when it holds numbers and a location when
        // it holds texts.
        Types types;
    } cases[] = {
        {"data only in column A", SheetSpec().SetRow(1, 1, {Text("Station")}).Set(3, 1, 0.0).Set(4, 1, 50.0), 1, 2, 3,
         -1, {}},
        {"fewer than 3 rows", SheetSpec().SetRow(1, 1, {Text("Station"), Text("Clay")}).SetRow(2, 1, {0.0, 100.0}), 1,
         2, 3, -1, {}},
        {"numbers in column A and no other", SheetSpec().Set(1, 2, Text("Clay")).Set(3, 1, 0.0).Set(4, 1, 10.0), 1, 2,
         3, -1, {}},
        {"stations from row 5", SheetSpec()
                                    .SetRow(3, 2, {Text("Clay"), Text("Sand")})
                                    .SetRow(4, 2, {Text("m3"), Text("t")})
                                    .SetRow(5, 1, {0.0, 10.0})
                                    .SetRow(6, 1, {50.0, 20.0, 5.0})
                                    .Set(7, 4, Text("note")),
         3, 4, 5, 6, {{1, station}, {2, quantity}, {3, quantity}}},
        {"the leftmost column with a number decides", SheetSpec()
                                                          .SetRow(4, 1, {Text("Area"), Text("Clay"), 99.0})
                                                          .SetRow(5, 2, {Text("m3"), Text("t")})
                                                          .SetRow(6, 1, {Text("Area 1"), 10.0, 5.0})
                                                          .SetRow(7, 1, {Text("Area 2"), 20.0}),
         4, 5, 6, 7, {{1, location}, {2, quantity}, {3, quantity}}},
        {"intersection columns without units", SheetSpec()
                                                   .SetRow(1, 4, {Text("Clay"), Text("Sand")})
                                                   .SetRow(2, 4, {Text("m3"), Text("m3")})
                                                   .SetRow(3, 1, {Text("Area 1"), 100.0, 20.0, 5.0, 6.0}),
         1, 2, 3, 3,
         {{1, location},
          {2, ColumnType::INTERSECTION_STATION},
          {3, ColumnType::INTERSECTION_LENGTH},
          {4, quantity},
          {5, quantity}}},
        {"a unit in column B", SheetSpec()
                                   .SetRow(1, 2, {Text("Clay"), Text("Sand")})
                                   .SetRow(2, 2, {Text("m3")})
                                   .SetRow(3, 1, {Text("Area 1"), 100.0, 20.0}),
         1, 2, 3, 3, {{1, location}, {2, quantity}, {3, quantity}}},
        {"no unit in column B and one in column C", SheetSpec()
                                                        .SetRow(1, 2, {Text("Left"), Text("Sand"), Text("Rock")})
                                                        .SetRow(2, 3, {Text("m3"), Text("t")})
                                                        .SetRow(3, 1, {Text("Area 1"), 100.0, 20.0, 7.0}),
         1, 2, 3, 3, {{1, location}, {2, ColumnType::INTERSECTION_STATION}, {3, quantity}, {4, quantity}}},
        {"a unit in column B and none in column C", SheetSpec()
                                                        .SetRow(1, 2, {Text("Clay"), Text("Sand"), Text("Rock")})
                                                        .SetRow(2, 2, {Text("m3"), Text(""), Text("t")})
                                                        .SetRow(3, 1, {Text("Area 1"), 100.0, 20.0, 7.0}),
         1, 2, 3, 3, {{1, location}, {3, ColumnType::INTERSECTION_LENGTH}, {4, quantity}}},
    };
    // Numbers the files layout0.xlsx to layout8.xlsx, so no case writes over the workbook of
    // another.
    int file = 0;
    for (const auto& testCase : cases) {
        Open({Write({testCase.sheet}, "layout" + std::to_string(file++) + ".xlsx")});
        const Importer::Settings& settings = m_importer->GetSettings(Sheet());
        EXPECT_EQ(settings.materialRow, testCase.materialRow) << testCase.what;
        EXPECT_EQ(settings.unitRow, testCase.unitRow) << testCase.what;
        EXPECT_EQ(settings.nameRow, -1) << testCase.what;
        EXPECT_EQ(settings.firstAmountRow, testCase.firstAmountRow) << testCase.what;
        EXPECT_EQ(settings.lastAmountRow, testCase.lastAmountRow) << testCase.what;
        EXPECT_EQ(settings.columnTypes, testCase.types) << testCase.what;
    }
}

// Calls the three cell readers on a worksheet without an importer. Whether a cell is a number
// depends on its stored type: the text "123" is not one and gives 0.0, and neither is a boolean,
// which reads as "TRUE".
TEST_F(ExcelImportTest, ReadsCellsAsTheImportSeesThem)
{
    const std::string path = Write({SheetSpec()
                                        .SetRow(1, 1, {Text("  Cut\n area  "), Text("123"), 12.5, true, 0.1})
                                        .Set(2, 1, -7.0)});
    const XlsxWorkbook workbook(path);
    const XlsxWorksheet& sheet = workbook.GetSheet(0);
    // The column comes first here, as in the readers' parameters, while SheetSpec takes the row
    // first: {1, 2} is the -7 set with Set(2, 1). The last two cases have no cell, one inside the
    // used range and one far outside; both read as an empty text and 0.0 rather than as an error.
    const struct {
        int column;
        int row;
        bool isNumber;
        double number;
        const char* text;
    } cases[] = {
        {1, 1, false, 0.0, "Cut area"}, {2, 1, false, 0.0, "123"}, {3, 1, true, 12.5, "12.5"},
        {4, 1, false, 0.0, "TRUE"},     {5, 1, true, 0.1, "0.1"},  {1, 2, true, -7.0, "-7"},
        {2, 2, false, 0.0, ""},         {9, 99, false, 0.0, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumberCell(sheet, c.column, c.row), c.isNumber) << c.column << "," << c.row;
        // An exact comparison: 0.1 must come back from the file as the same double, and the text
        // must be the short "0.1" and not all digits of its binary value.
        EXPECT_EQ(GetCellNumber(sheet, c.column, c.row), c.number) << c.column << "," << c.row;
        EXPECT_EQ(GetCellText(sheet, c.column, c.row), c.text) << c.column << "," << c.row;
    }
    // Negative indexes and zero fail with different types. bad_numeric_cast derives from
    // std::bad_cast and std::invalid_argument from std::logic_error, so a handler for one does not
    // catch the other.
    EXPECT_THROW(GetCellText(sheet, -1, 1), boost::numeric::bad_numeric_cast);
    EXPECT_THROW(IsNumberCell(sheet, 1, -1), boost::numeric::bad_numeric_cast);
    EXPECT_THROW(GetCellNumber(sheet, 0, 1), std::invalid_argument);
    EXPECT_THROW(GetCellText(sheet, 1, 0), std::invalid_argument);
}

// Shows how repeated column types resolve: the first two station columns become start and end and
// the third is passed over, while of two location columns the last one wins.
TEST_F(ExcelImportTest, AnalyzesTheColumnsUpToTheHighestColumn)
{
    // The names and units fill columns 9 to 12. The lone number in column 14 makes that the
    // highest column, so column 13 is still analyzed and column 15 is not.
    const std::string path = Write({SheetSpec()
                                        .SetRow(1, 9, {Text("Clay"), Text("Clay"), Text("Clay"), Text("Sand")})
                                        .SetRow(2, 9, {Text("m3"), Text("m3"), Text(""), Text(" t ")})
                                        .Set(3, 14, 1.0)});
    const XlsxWorkbook workbook(path);
    const auto S = ColumnType::STATION;
    const auto L = ColumnType::LOCATION;
    const auto Q = ColumnType::QUANTITY;
    // The material and unit rows keep their defaults, which fit the sheet: names in row 1 and
    // units in row 2.
    Importer::Settings settings;
    settings.columnTypes = {{1, S},
                            {2, S},
                            {3, S},
                            {4, L},
                            {5, L},
                            {6, ColumnType::LENGTH},
                            {7, ColumnType::INTERSECTION_STATION},
                            {8, ColumnType::INTERSECTION_LENGTH},
                            {9, Q},
                            {10, Q},
                            {11, ColumnType::IGNORE},
                            {12, Q},
                            {13, Q},
                            {14, ColumnType(9)},
                            {15, Q}};
    const Importer::ColumnLayout layout = Importer::AnalyzeColumns(workbook.GetSheet(0), settings, *m_project);
    EXPECT_EQ(layout.startStationColumn, 1);
    EXPECT_EQ(layout.endStationColumn, 2);
    EXPECT_EQ(layout.locationColumn, 5);
    EXPECT_EQ(layout.lengthColumn, 6);
    EXPECT_EQ(layout.intersectionStationColumn, 7);
    EXPECT_EQ(layout.intersectionLengthColumn, 8);
    EXPECT_FALSE(layout.differentUnits);
    // The layout refers to material objects, so the result is keyed again by name to be
    // comparable. Two separate materials called Clay would overwrite each other here and lose a
    // column, so the expected {9, 10} also proves that equal names with equal units share one
    // material.
    std::map<std::string, std::pair<std::string, std::vector<int>>> materials;
    for (const auto& [material, columns] : layout.materials) {
        materials[material->name.GetStored()] = {material->unit.Get(), columns};
    }
    // Column 13 has no name: a material of an empty name; column 15 lies beyond the sheet.
    const decltype(materials) expected = {{"", {"", {13}}}, {"Clay", {"m3", {9, 10}}}, {"Sand", {"t", {12}}}};
    EXPECT_EQ(materials, expected);

    // Column 11 is a third Clay, but its unit is empty where columns 9 and 10 have m3. It raised
    // no difference above because it was ignored.
    settings.columnTypes[11] = Q;
    EXPECT_TRUE(Importer::AnalyzeColumns(workbook.GetSheet(0), settings, *m_project).differentUnits) << "no unit in K";
    // Without a unit row no units are compared, so the same three Clay columns no longer differ.
    settings.unitRow = -1;
    EXPECT_FALSE(Importer::AnalyzeColumns(workbook.GetSheet(0), settings, *m_project).differentUnits);
}

TEST_F(ExcelImportTest, ListsEverySheetOfEveryFileInOrder)
{
    const std::string b = Write({SheetSpec("North"), SheetSpec("South").Set(1, 1, Text("  x "))}, "b.xlsx");
    const std::string a = Write({SheetSpec("Only")}, "a.xlsx");
    // Two forms of one path are two workbooks.
    const std::string again = Path("./a.xlsx");
    Open({b, a, again});
    std::vector<std::tuple<std::string, std::size_t, std::string, int>> sheets;
    for (const auto& [id, settings] : m_importer->GetSheets()) {
        EXPECT_EQ(settings.fileName, id.fileName);
        sheets.emplace_back(id.fileName, id.index, settings.sheetName, settings.sheetIndex);
        // The status is a set of bits. The comparison is exact, so these sheets without typed
        // columns must report both flags and nothing else.
        EXPECT_EQ(m_importer->GetStatus(id), Importer::NO_QUANTITY_COLUMN | Importer::NO_STATION_OR_LOCATION_COLUMN);
    }
    // Sorted by file name and then by sheet index, not in the order of opening: "./a.xlsx" comes
    // before "a.xlsx" because a dot sorts before a letter.
    const decltype(sheets) expected = {
        {again, 0, "Only", 0}, {a, 0, "Only", 0}, {b, 0, "North", 0}, {b, 1, "South", 1}};
    EXPECT_EQ(sheets, expected);

    const SheetId south{b, 1};
    // The keys are (row, column). The raw data keeps the blanks that GetCellText would strip.
    const Importer::CellMap data = {{{1, 1}, "  x "}};
    EXPECT_EQ(m_importer->GetSheetData(south), data) << "untrimmed";
    EXPECT_EQ(m_importer->GetRowCount(south), 1);
    EXPECT_EQ(m_importer->GetRowCount({b, 0}), 1) << "an empty sheet";
    // A missing sheet in an open file gives std::out_of_range, a file that was not opened
    // std::runtime_error. The first is a std::logic_error, so catching the second does not cover
    // it.
    EXPECT_THROW(m_importer->GetRowCount({b, 2}), std::out_of_range);
    EXPECT_THROW(m_importer->GetSheetData({Path("c.xlsx"), 0}), std::runtime_error);

    // The const reference selects the read-only GetSettings instead of the one through which
    // settings are changed. It must throw for an unknown sheet.
    const Importer& constImporter = *m_importer;
    EXPECT_THROW(constImporter.GetSettings({b, 5}), std::runtime_error);
    EXPECT_THROW(constImporter.GetStatus({b, 5}), std::runtime_error);
}

TEST_F(ExcelImportTest, FailsOnAFileThatIsNoWorkbook)
{
    const std::string path = Path("notes.xlsx");
    // The file is a proper zip archive, so it fails for its lack of workbook parts and not as an
    // unreadable archive.
    WritePackage(path, {{"notes.txt", "nothing"}});
    // Caught by hand because EXPECT_THROW checks just the type, while the code matters here. FAIL
    // reports the missing exception and leaves the test without throwing.
    try {
        Importer importer({path});
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.GetCode(), ExceptionCode::UNKNOWN_FORMAT);
    }
}

TEST_F(ExcelImportTest, GivesColumnTypesAndCellRolesFromTheSettings)
{
    // Every cell of rows 1 to 5 and columns 1 to 7 holds a value but (4, 6).
    SheetSpec sheet;
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 7; ++column) {
            if (row != 4 || column != 6) {
                sheet.Set(row, column, double(row * 10 + column));
            }
        }
    }
    OpenSheet(sheet);
    // The arguments are the material, unit and name rows, then the first and last amount rows,
    // then the column types. Row 5 has values but lies behind the last amount row 4, so it must
    // get no role.
    Configure(1, 2, 3, 3, 4,
              {{1, ColumnType::STATION},
               {2, ColumnType::QUANTITY},
               {3, ColumnType::LOCATION},
               {4, ColumnType::IGNORE},
               {5, ColumnType::INTERSECTION_LENGTH},
               {6, ColumnType::LENGTH},
               {7, ColumnType::INTERSECTION_STATION}});
    // The result is the plain number of the type; -1 stands both for an ignored column and for one
    // that has no entry in the settings.
    EXPECT_EQ(m_importer->GetColumnType(Sheet(), 1), 0);
    EXPECT_EQ(m_importer->GetColumnType(Sheet(), 2), 2);
    EXPECT_EQ(m_importer->GetColumnType(Sheet(), 4), -1) << "(Ignore)";
    EXPECT_EQ(m_importer->GetColumnType(Sheet(), 8), -1) << "never typed";

    // Rows 1 and 2 are filled in all seven columns, but header roles go to the quantity column
    // alone.
    Importer::CellRoleMap expected = {{{1, 2}, CellRole::MATERIAL_CELL}, {{2, 2}, CellRole::UNIT_CELL}};
    // The name row is also the first amount row: the amount role wins.
    for (const int row : {3, 4}) {
        // Column 4 is missing on purpose, being ignored. Both intersection types share one role.
        expected[{row, 1}] = CellRole::STATION_CELL;
        expected[{row, 2}] = CellRole::QUANTITY_CELL;
        expected[{row, 3}] = CellRole::LOCATION_CELL;
        expected[{row, 5}] = CellRole::INTERSECTION_CELL;
        expected[{row, 6}] = CellRole::LENGTH_CELL;
        expected[{row, 7}] = CellRole::INTERSECTION_CELL;
    }
    // A cell without a value has no role.
    expected.erase({4, 6});
    EXPECT_EQ(m_importer->GetCellRoles(Sheet()), expected);

    // With a last amount row of -1 there are no amount rows, so rows 3 and 4 lose their roles and
    // the name row shows its own. The unit row of -1 yields no unit cell.
    Configure(1, -1, 5, 3, -1, {{2, ColumnType::QUANTITY}});
    const Importer::CellRoleMap headersOnly = {{{1, 2}, CellRole::MATERIAL_CELL}, {{5, 2}, CellRole::NAME_CELL}};
    EXPECT_EQ(m_importer->GetCellRoles(Sheet()), headersOnly);
}

// Guards against walking the range instead of the cells: 1,048,576 rows times 16,384 columns are
// over 17 billion positions, for three cells that exist.
TEST_F(ExcelImportTest, CellRolesAndThePreviewCostWhatTheSheetHolds)
{
    constexpr int last = 1048576;
    // Two cells at the corners of the format and a station sheet's amount rows to the end:
    // the roles are those of the cells, the preview shows their rows and columns only.
    OpenSheet(SheetSpec().Set(1, 1, 0.0).Set(last, 16384, 7.0).Set(last, 2000, Text("far")));
    Configure(1, 2, -1, 1, last,
              {{1, ColumnType::STATION}, {2000, ColumnType::QUANTITY}, {16384, ColumnType::QUANTITY}});
    const Importer::CellRoleMap roles = {{{1, 1}, CellRole::STATION_CELL},
                                         {{last, 2000}, CellRole::QUANTITY_CELL},
                                         {{last, 16384}, CellRole::QUANTITY_CELL}};
    EXPECT_EQ(m_importer->GetCellRoles(Sheet()), roles);

    const Importer::SheetPreview preview = m_importer->GetSheetPreview(Sheet());
    EXPECT_EQ(preview.rows, (std::vector<int>{1, last}));
    EXPECT_EQ(preview.columns, (std::vector<int>{1, 2000, 16384}));
    EXPECT_EQ(preview.cells.size(), 3U);
    EXPECT_EQ(preview.cells.at({last, 2000}), "far");
    // Counts rows that hold cells, so the empty million between the two shown rows adds nothing.
    EXPECT_EQ(preview.moreRows, 0U);
}

TEST_F(ExcelImportTest, ThePreviewShowsTheFirstRowsWithCellsAndCountsTheRest)
{
    const struct {
        const char* what;
        int rows;
        int columns;
        // The preview ends at whichever comes first: the row limit, the cell limit divided by the
        // number of columns, or the end of the sheet. In the wide sheet just one row is full and
        // the others hold one cell, yet the full width of 16,384 is charged for each row.
        std::size_t shown;
    } cases[] = {
        {"a long sheet", 1500, 2, Importer::kPreviewRows},
        {"a wide sheet", 100, 16384, Importer::kPreviewCells / 16384},
        {"one that fits", 30, 3, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SheetSpec sheet;
        // Every second row is empty: rows without cells are left out.
        for (int row = 1; row <= c.rows; ++row) {
            sheet.Set(2 * row, 1, double(row));
        }
        // Fills the first used row to the right, which sets the width of the sheet; the other rows
        // keep their single cell in column 1.
        for (int column = 2; column <= c.columns; ++column) {
            sheet.Set(2, column, Text("right"));
        }
        OpenSheet(sheet);
        const Importer::SheetPreview preview = m_importer->GetSheetPreview(Sheet());
        // Must stop the test on a mismatch, as front and back below need a list that is not empty.
        ASSERT_EQ(preview.rows.size(), c.shown);
        EXPECT_EQ(preview.rows.front(), 2);
        // The n-th row with cells is row 2n, so 30 shown rows end at row 60.
        EXPECT_EQ(preview.rows.back(), int(2 * c.shown));
        EXPECT_EQ(preview.moreRows, std::size_t(c.rows) - c.shown);
        EXPECT_EQ(preview.columns.size(), std::size_t(c.columns));
        // The cells are ordered by row and then column, so the last key proves that no cell of a
        // row left out slipped in.
        EXPECT_EQ(preview.cells.rbegin()->first, std::make_pair(int(2 * c.shown), 1));
    }
}

}  // namespace
}  // namespace mw::importexport::test
