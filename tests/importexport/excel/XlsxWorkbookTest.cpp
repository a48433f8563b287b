/*
 * Writes small xlsx packages into a temporary directory, reads them back with XlsxWorkbook and
 * checks either the cells found or the way reading fails. Packages come from WriteWorkbook, which
 * takes sheet descriptions, or from MakePackage, whose map of part names to contents a test can
 * alter before it is written. ReadPackage turns such a map into a workbook, and Refusal reduces
 * the attempt to one word, so that tables of damaged packages can be compared in a loop. Describe
 * does the same for a cell, giving its type and text. Rows and columns count from 1; FindCell
 * takes the column first, while the maps of expected cells are keyed by row first.
 */
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "excel/ExcelTestFiles.h"
#include "importexport/Exception.h"
#include "importexport/excel/XlsxWorkbook.h"

namespace mw::importexport::test {
namespace {

using Type = XlsxCell::Type;

// GoogleTest builds a new fixture for each test, so tests share no files and may use the same file
// names.
class XlsxWorkbookTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }

    // Writes the entries to one fixed file name, so a later call in the same test replaces the
    // package of the earlier one. The limits default to those of the reader.
    std::unique_ptr<XlsxWorkbook> ReadPackage(const std::map<std::string, std::string>& entries,
                                              const XlsxReadLimits& limits = {})
    {
        const std::string path = Path("package.xlsx");
        WritePackage(path, entries);
        return std::make_unique<XlsxWorkbook>(path, limits);
    }

    /// "refused" when reading throws UNKNOWN_FORMAT, else what happened.
    std::string Refusal(const std::map<std::string, std::string>& entries, const XlsxReadLimits& limits = {})
    {
        // The workbook itself is dropped; only the outcome of reading counts. The handler for the
        // importer's own exception stands first so that its code can be looked at. An exception
        // with another code gives its message instead of "refused", which makes a failed
        // comparison show what happened.
        try {
            ReadPackage(entries, limits);
        } catch (const Exception& error) {
            return error.GetCode() == ExceptionCode::UNKNOWN_FORMAT ? "refused" : error.what();
        } catch (const std::exception& error) {
            return std::string("other error: ") + error.what();
        }
        return "read";
    }

    // Deletes the directory and the packages in it when the fixture is destroyed.
    QTemporaryDir m_dir;
};

/// The cell's type and text, for comparing in one line.
std::string Describe(const XlsxCell* cell)
{
    if (cell == nullptr) {
        return "none";
    }
    // Indexed by the numeric value of XlsxCell::Type, so the names must stay in the order of that
    // enumeration; a type added there needs a name here.
    static const char* const kTypes[] = {"number",        "boolean", "shared string", "inline string",
                                         "formula string", "error",  "date"};
    return std::string(kTypes[int(cell->GetType())]) + " " + cell->ToString();
}

TEST_F(XlsxWorkbookTest, ReadsWhatTheWriterWrote)
{
    SheetSpec first{"Quantities"};
    first.SetRow(1, 1, {std::string("Station"), std::string("Clay"), true});
    first.SetRow(2, 1, {0.0, 0.1, false});
    // Leaves gaps on purpose: column 4 of row 2 and rows 4 to 6 stay empty. The text "123" must
    // come back as a string although it looks like a number.
    first.Set(2, 5, 1e21).Set(7, 2, -3.25).Set(7, 3, 1.0 / 3.0).Set(3, 1, std::string("123"));
    SheetSpec second{"Second sheet"};
    second.Set(1, 1, 100.0);
    const std::string path = Path("written.xlsx");
    WriteWorkbook(path, {first, second}, "Ring road quantities");

    const XlsxWorkbook workbook(path);
    // An assertion, since the lines below access both sheets.
    ASSERT_EQ(workbook.GetSheetCount(), 2U);
    EXPECT_TRUE(workbook.HasTitle());
    EXPECT_EQ(workbook.GetTitle(), "Ring road quantities");
    const XlsxWorksheet& sheet = workbook.GetSheet(0);
    EXPECT_EQ(sheet.GetTitle(), "Quantities");
    EXPECT_EQ(workbook.GetSheet(1).GetTitle(), "Second sheet");
    // The extent comes from different cells: row 7 from the last row set, column 5 from the lone
    // value 1e21 in row 2.
    EXPECT_EQ(sheet.GetHighestRow(), 7U);
    EXPECT_EQ(sheet.GetHighestColumn(), 5U);

    // Keyed by row and column. Comparing whole maps also catches cells that should not be there,
    // which looking up single cells would miss.
    const std::map<std::pair<int, int>, std::string> expected = {
        {{1, 1}, "shared string Station"}, {{1, 2}, "shared string Clay"},
        {{1, 3}, "boolean TRUE"},          {{2, 1}, "number 0"},
        {{2, 2}, "number 0.1"},            {{2, 3}, "boolean FALSE"},
        {{2, 5}, "number 1e+21"},          {{3, 1}, "shared string 123"},
        {{7, 2}, "number -3.25"},          {{7, 3}, "number 0.3333333333333333"},
    };
    std::map<std::pair<int, int>, std::string> read;
    for (const XlsxCell& cell : sheet.GetCells()) {
        read[{int(cell.GetRow()), int(cell.GetColumn())}] = Describe(&cell);
    }
    EXPECT_EQ(read, expected);
    // Column 3, row 7. The comparison is exact: the 16 digits 0.3333333333333333 parse back to the
    // same double as 1.0 / 3.0.
    EXPECT_EQ(sheet.FindCell(3, 7)->GetNumber(), 1.0 / 3.0);
    EXPECT_EQ(sheet.FindCell(1, 3)->GetNumber(), 0.0) << "text is no number";
    EXPECT_EQ(Describe(sheet.FindCell(4, 2)), "none");
    EXPECT_EQ(Describe(workbook.GetSheet(1).FindCell(1, 1)), "number 100");
}

TEST_F(XlsxWorkbookTest, AWorkbookWithoutTitleHasNone)
{
    const std::string path = Path("untitled.xlsx");
    WriteWorkbook(path, {SheetSpec{"Sheet1"}});
    const XlsxWorkbook workbook(path);
    EXPECT_FALSE(workbook.HasTitle());
    ASSERT_EQ(workbook.GetSheetCount(), 1U);
    EXPECT_TRUE(workbook.GetSheet(0).GetCells().empty());
    // A sheet without cells still reports an extent of one row and one column, not 0.
    EXPECT_EQ(workbook.GetSheet(0).GetHighestRow(), 1U);
    EXPECT_EQ(workbook.GetSheet(0).GetHighestColumn(), 1U);
    // Sheets count from 0, so index 1 is the first one past the end. Cell coordinates count from
    // 1, so a 0 in either place is an invalid argument and not merely an absent cell.
    EXPECT_THROW(workbook.GetSheet(1), std::out_of_range);
    EXPECT_THROW(workbook.GetSheet(0).FindCell(0, 1), std::invalid_argument);
    EXPECT_THROW(workbook.GetSheet(0).FindCell(1, 0), std::invalid_argument);
}

TEST_F(XlsxWorkbookTest, ReadsTheStringKindsTheWriterNeverMakes)
{
    // Rich runs are joined, phonetic runs left out; inline strings likewise; cells without
    // a reference follow the one before them; the dimension element is not believed; a
    // reference given twice keeps its last value; rows out of order are sorted.
    const std::string strings =
        "<si><t>plain</t></si>"
        "<si><r><rPr><b/></rPr><t>Rich </t></r><r><t xml:space=\"preserve\">runs </t></r><r><t>joined</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>";
    // Row 4 stands before row 2. In row 2 only the first cell has a reference, A2, so the
    // following ones fall on B2 to G2: formula string, error, date, boolean, a style without value
    // and a formula without value. The last row has no number and becomes row 3; its first cell is
    // A3, and C3 is given twice.
    const std::string data =
        "<row r=\"4\"><c r=\"B4\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c>"
        "<c t=\"str\"><f>A2&amp;\"!\"</f><v>inline!</v></c><c t=\"e\"><v>#DIV/0!</v></c>"
        "<c t=\"d\"><v>2024-05-01T00:00:00</v></c><c t=\"b\"><v>1</v></c><c s=\"3\"/><c><f>1+1</f></c></row>"
        "<row><c t=\"s\"><v>0</v></c><c r=\"C3\"><v>5</v></c><c r=\"C3\"><v> 6 </v></c></row>";
    // The title's namespace is bound to the prefix d here, not to the customary dc, so the reader
    // has to go by the namespace and not by the prefix.
    auto entries = MakePackage(data, strings,
                               "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/"
                               "metadata/core-properties\" xmlns:d=\"http://purl.org/dc/elements/1.1/\">"
                               "<d:title>Hand &amp; made</d:title></cp:coreProperties>");
    // Claims an extent of column Z and row 9000, far more than the cells cover; the highest row
    // and column checked below must come from the cells.
    entries["xl/worksheets/sheet1.xml"].insert(entries["xl/worksheets/sheet1.xml"].find("<sheetData>"),
                                               "<dimension ref=\"A1:Z9000\"/>");
    const auto workbook = ReadPackage(entries);
    EXPECT_EQ(workbook->GetTitle(), "Hand & made");
    const XlsxWorksheet& sheet = workbook->GetSheet(0);
    EXPECT_EQ(Describe(sheet.FindCell(2, 4)), "shared string Rich runs joined");
    EXPECT_EQ(Describe(sheet.FindCell(1, 2)), "inline string inline");
    EXPECT_EQ(Describe(sheet.FindCell(2, 2)), "formula string inline!");
    EXPECT_EQ(Describe(sheet.FindCell(3, 2)), "error #DIV/0!");
    EXPECT_EQ(Describe(sheet.FindCell(4, 2)), "date 2024-05-01T00:00:00");
    EXPECT_EQ(Describe(sheet.FindCell(5, 2)), "boolean TRUE");
    EXPECT_EQ(Describe(sheet.FindCell(6, 2)), "none") << "formatting alone is no value";
    EXPECT_EQ(Describe(sheet.FindCell(7, 2)), "none") << "a formula never calculated has no value";
    EXPECT_EQ(Describe(sheet.FindCell(1, 3)), "shared string plain") << "the row after row 2";
    // C3 holds first 5 and then " 6 ": the later value wins, and the blanks around it are ignored.
    EXPECT_EQ(Describe(sheet.FindCell(3, 3)), "number 6");
    EXPECT_EQ(sheet.GetHighestRow(), 4U);
    // Column 5 is E2, the boolean. F2 and G2 have no value and so do not widen the sheet.
    EXPECT_EQ(sheet.GetHighestColumn(), 5U);
    std::vector<std::pair<int, int>> order;
    for (const XlsxCell& cell : sheet.GetCells()) {
        order.emplace_back(int(cell.GetRow()), int(cell.GetColumn()));
    }
    // Sorted by row, then by column. C3 appears once although it was given twice.
    const std::vector<std::pair<int, int>> expected = {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5},
                                                       {3, 1}, {3, 3}, {4, 2}};
    EXPECT_EQ(order, expected);
    // The arguments are the first and last row, both included: row 3 has A3 and C3, and rows 3 to
    // 9 add B4. A range past the last row gives an empty result, not an error.
    EXPECT_EQ(sheet.GetCells(3, 3).size(), 2U);
    EXPECT_EQ(sheet.GetCells(3, 9).size(), 3U);
    EXPECT_TRUE(sheet.GetCells(5, 9).empty());
}

TEST_F(XlsxWorkbookTest, RefusesWhatIsNoReadableWorkbook)
{
    const std::string text = Path("text.xlsx");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // workbook opens it.
    std::ofstream(text) << "Station;Clay\n0;100\n";
    // The braces matter: XlsxWorkbook(text) as a statement would declare a variable named text
    // instead of reading the file.
    EXPECT_THROW(XlsxWorkbook{text}, Exception);
    EXPECT_THROW(XlsxWorkbook{Path("missing.xlsx")}, Exception);

    const std::string sheet = "xl/worksheets/sheet1.xml";
    // Entity b expands to ten times the ten letters of a, only 100 characters, so the size of the
    // expansion is no ground for refusal; the document type itself has to be.
    const std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><worksheet xmlns=\"" +
                               std::string(kSpreadsheetNamespace) +
                               "\"><sheetData><row><c t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData>"
                               "</worksheet>";
    // Takes the entries by value, so the caller's package stays unchanged. Only the first match is
    // replaced. If the text is not found, replace throws std::out_of_range, so a case whose
    // pattern no longer fits cannot pass unnoticed.
    const auto replace = [](std::map<std::string, std::string> entries, const std::string& name,
                            const std::string& from, const std::string& to) {
        std::string& content = entries[name];
        content.replace(content.find(from), from.size(), to);
        return entries;
    };
    const std::string rels = "xl/_rels/workbook.xml.rels";
    // One cell without a reference and one shared string. The only valid string index is therefore
    // 0, which makes the cell value 1 out of range as soon as the cell has type s.
    const auto base = MakePackage("<row><c><v>1</v></c></row>", "<si><t>one</t></si>");
    // Each case departs from the base package in one respect. XFE is column 16385, one past XFD;
    // in the case of a cell after XFD the first cell is valid and the one following it, having no
    // reference, would land there.
    const struct {
        const char* what;
        std::map<std::string, std::string> entries;
    } cases[] = {
        {"no package relationships", [&] { auto e = base; e.erase("_rels/.rels"); return e; }()},
        {"no workbook relationships", [&] { auto e = base; e.erase(rels); return e; }()},
        {"no sheet part", [&] { auto e = base; e.erase(sheet); return e; }()},
        {"a sheet without relationship", replace(base, "xl/workbook.xml", "r:id=\"rId1\"", "r:id=\"rId9\"")},
        {"a sheet part that is no XML", replace(base, sheet, "</sheetData>", "</sheetDta>")},
        {"a document type", [&] { auto e = base; e[sheet] = laughs; return e; }()},
        {"a document type in the shared strings",
         replace(base, "xl/sharedStrings.xml", "<sst", "<!DOCTYPE sst [<!ENTITY x SYSTEM \"/etc/passwd\">]><sst")},
        {"a target above the package", replace(base, rels, "worksheets/sheet1.xml", "../../worksheets/sheet1.xml")},
        {"a target on the web", replace(base, rels, "worksheets/sheet1.xml", "http://example.org/sheet1.xml")},
        {"an external target", replace(base, rels, "Target=\"worksheets", "TargetMode=\"External\" Target=\"worksheets")},
        {"a column beyond XFD", replace(base, sheet, "<c>", "<c r=\"XFE1\">")},
        {"a row beyond 1048576", replace(base, sheet, "<c>", "<c r=\"A1048577\">")},
        {"a reference of four letters", replace(base, sheet, "<c>", "<c r=\"AAAA1\">")},
        {"a reference without row", replace(base, sheet, "<c>", "<c r=\"B\">")},
        {"a row number beyond 1048576", replace(base, sheet, "<row>", "<row r=\"1048577\">")},
        {"a cell after column XFD", replace(base, sheet, "<c>", "<c r=\"XFD1\"><v>1</v></c><c>")},
        {"a shared string out of range", replace(base, sheet, "<c><v>1</v>", "<c t=\"s\"><v>1</v>")},
        {"a shared string index that is no number", replace(base, sheet, "<c><v>1</v>", "<c t=\"s\"><v>-1</v>")},
        {"a number that is none", replace(base, sheet, "<v>1</v>", "<v>1,5</v>")},
        {"a number beyond double", replace(base, sheet, "<v>1</v>", "<v>1e400</v>")},
        {"a number that is not finite", replace(base, sheet, "<v>1</v>", "<v>nan</v>")},
        {"a boolean that is none", replace(base, sheet, "<c><v>1</v>", "<c t=\"b\"><v>yes</v>")},
        {"a cell of an unknown type", replace(base, sheet, "<c>", "<c t=\"x\">")},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Refusal(testCase.entries), "refused") << testCase.what;
    }
    // The unaltered package is read, so the refusals above come from the alterations.
    EXPECT_EQ(Refusal(base), "read");

    // A damaged entry: bytes of the sheet's compressed data changed after it was written.
    const std::string damaged = Path("damaged.xlsx");
    WritePackage(damaged, base);
    std::string bytes;
    {
        std::ifstream file(damaged, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // A zip names an entry in the local header ahead of its data and again in the central
    // directory at the end. The first match plus its length and 8 more bytes leads into the
    // compressed data; the assertion keeps the changed bytes ahead of the last match.
    const std::size_t data = bytes.find(sheet) + sheet.size() + 8;
    ASSERT_LT(data + 4, bytes.rfind(sheet));
    for (std::size_t i = data; i < data + 4; ++i) {
        // Inverting changes a byte whatever its value, for instance 0x5A to 0xA5.
        bytes[i] = char(~bytes[i]);
    }
    std::ofstream(damaged, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_THROW(XlsxWorkbook{damaged}, Exception);
}

TEST_F(XlsxWorkbookTest, RefusesPackagesBeyondItsBounds)
{
    // A sheet of 9 MiB of blanks deflates to some kilobytes: far more than a compressed file
    // of that size may inflate to.
    auto bomb = MakePackage("<row><c><v>1</v></c></row>");
    // 9 << 20 is 9437184 blanks. They stand between elements, where they add no cell, so the sheet
    // is well-formed and only its size is out of bounds.
    bomb["xl/worksheets/sheet1.xml"].insert(bomb["xl/worksheets/sheet1.xml"].find("<sheetData>"),
                                            std::string(9 << 20, ' '));
    EXPECT_EQ(Refusal(bomb), "refused");

    // The bound holds for every entry and for all of them together.
    const auto base = MakePackage("<row><c><v>1</v></c><c><v>2</v></c></row>", "<si><t>one</t></si>");
    std::uint64_t total = 0;
    std::uint64_t largest = 0;
    for (const auto& [name, content] : base) {
        // The content types part is left out of the sum: the bound of exactly this total passes
        // below and one byte less fails, which holds only if the reader does not count it.
        if (name != "[Content_Types].xml") {
            total += content.size();
            largest = std::max<std::uint64_t>(largest, content.size());
        }
    }
    XlsxReadLimits limits;
    limits.maxInflatedBytes = total;
    EXPECT_EQ(Refusal(base, limits), "read");
    limits.maxInflatedBytes = total - 1;
    EXPECT_EQ(Refusal(base, limits), "refused");
    // Below the size of the largest part, so that entry alone exceeds the bound.
    limits.maxInflatedBytes = largest - 1;
    EXPECT_EQ(Refusal(base, limits), "refused");

    // Starts again from the defaults, so that the byte bound set before cannot cause the refusal.
    // The base has two cells: a bound of 2 is still met, 1 is not.
    limits = {};
    limits.maxCells = 2;
    EXPECT_EQ(Refusal(base, limits), "read");
    limits.maxCells = 1;
    EXPECT_EQ(Refusal(base, limits), "refused");

    limits = {};
    limits.maxSharedStrings = 0;
    EXPECT_EQ(Refusal(base, limits), "refused");

    auto twoSheets = base;
    // 9 is the length of "</sheets>". The added sheet uses the relationship of the first, so two
    // sheets share one part and no further entry is needed.
    twoSheets["xl/workbook.xml"].replace(twoSheets["xl/workbook.xml"].find("</sheets>"), 9,
                                         "<sheet name=\"Again\" sheetId=\"2\" r:id=\"rId1\"/></sheets>");
    limits = {};
    limits.maxSheets = 2;
    EXPECT_EQ(Refusal(twoSheets, limits), "read");
    limits.maxSheets = 1;
    EXPECT_EQ(Refusal(twoSheets, limits), "refused");
}

TEST_F(XlsxWorkbookTest, ARefusalCarriesItsReason)
{
    const auto base = MakePackage("<row><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>");
    auto outside = base;
    std::string& sheet = outside["xl/worksheets/sheet1.xml"];
    // Refers to the string inside the copied map, so base keeps its valid reference B1 for the
    // other case.
    sheet.replace(sheet.find("B1"), 2, "XFE1");
    XlsxReadLimits oneCell;
    oneCell.maxCells = 1;
    const struct {
        const char* what;
        std::map<std::string, std::string> package;
        XlsxReadLimits limits;
        std::string reason;
    } cases[] = {
        {"past the cell bound", base, oneCell, "too many cells: more than 1 cells with a value"},
        {"a reference past the last column", outside, {}, "the cell reference \"XFE1\" lies outside the sheet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadPackage(c.package, c.limits);
            // Reached only when reading succeeds; without it a package wrongly accepted would pass
            // the test.
            ADD_FAILURE() << "read";
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetCode(), ExceptionCode::UNKNOWN_FORMAT);
            EXPECT_EQ(error.what(), c.reason);
        }
    }
}

}  // namespace
}  // namespace mw::importexport::test
