// The seeds of the fuzz target fuzz_xlsx_reader: workbook packages made with libzip, valid
// ones of each layout and hostile ones. MW_UPDATE_FUZZ_CORPUS=1 writes them again; every run
// checks that each committed seed is there, that those named "refused-*" are refused and
// that the others import into a project that passes its checks.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "excel/ExcelImportFixture.h"
#include "importexport/Exception.h"
#include "serialization/ObjectManager.h"
#include "utils/StringConversion.h"

namespace mw::importexport::test {
namespace {

using Entries = std::map<std::string, std::string>;

Entries Replace(Entries entries, const std::string& name, const std::string& from, const std::string& to)
{
    std::string& content = entries[name];
    content.replace(content.find(from), from.size(), to);
    return entries;
}

std::string Row(int row, const std::string& cells)
{
    return "<row r=\"" + std::to_string(row) + "\">" + cells + "</row>";
}

std::string Text(const std::string& reference, const std::string& text)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

std::string Number(const std::string& reference, const std::string& value)
{
    return "<c r=\"" + reference + "\"><v>" + value + "</v></c>";
}

std::vector<std::pair<std::string, Entries>> MakeSeeds()
{
    const std::string sheet = "xl/worksheets/sheet1.xml";
    std::vector<std::pair<std::string, Entries>> seeds;
    // Areas by location with intersection station and length columns, as the layout guess
    // takes them.
    seeds.emplace_back("areas.xlsx",
                       MakePackage(Row(1, Text("A1", "Area") + Text("D1", "Clay") + Text("E1", "Sand")) +
                                       Row(2, Text("D2", "m3") + Text("E2", "t")) +
                                       Row(3, Text("A3", "Area 1") + Number("B3", "100") + Number("C3", "20") +
                                              Number("D3", "250.5") + Number("E3", "0")) +
                                       Row(4, Text("A4", "Area 2") + Number("B4", "300") + Number("D4", "1e3")),
                                   "", ""));
    // Points of one station column, stations out of order.
    seeds.emplace_back("points.xlsx",
                       MakePackage(Row(1, Text("A1", "Station") + Text("B1", "Clay") + Text("C1", "Clay")) +
                                       Row(2, Text("B2", "m3") + Text("C2", "m3")) +
                                       Row(3, Number("A3", "0") + Number("B3", "10") + Number("C3", "5")) +
                                       Row(4, Number("A4", "300") + Number("B4", "20")) +
                                       Row(5, Number("A5", "100") + Number("B5", "30") + Number("C5", "7"))));
    // Shared strings with rich and phonetic runs, cells without references, a title.
    seeds.emplace_back(
        "strings.xlsx",
        MakePackage("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row><row><c t=\"str\"><v>x</v></c>"
                    "<c><v>2</v></c><c t=\"b\"><v>1</v></c><c t=\"e\"><v>#N/A</v></c></row>"
                    "<row><c><v>0</v></c><c><v>5</v></c></row>",
                    "<si><t>Station</t></si><si><r><t>Cl</t></r><r><t>ay</t></r><rPh><t>k</t></rPh></si>",
                    "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                    "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Seeds</dc:title>"
                    "</cp:coreProperties>"));
    // The farthest cell of the format: the used range is the whole sheet.
    seeds.emplace_back("far-corner.xlsx", MakePackage(Row(1, Text("A1", "Area") + Text("B1", "Clay")) +
                                                      Row(1048576, Number("XFD1048576", "1"))));
    // One cell in the last row, far right: the sheet's whole range for a single cell.
    seeds.emplace_back("far-cell.xlsx", MakePackage(Row(1048576, Number("BXX1048576", "1"))));
    // A quantity sheet whose second station is in the last row: amount rows 3 to 1,048,576.
    seeds.emplace_back("far-station.xlsx",
                       MakePackage(Row(1, Text("A1", "Station") + Text("B1", "Clay")) + Row(2, Text("B2", "m3")) +
                                   Row(3, Number("A3", "0") + Number("B3", "10")) +
                                   Row(1048576, Number("A1048576", "100") + Number("B1048576", "20"))));
    // 99 material names and a single number, in the last row of column A.
    std::string names;
    for (int column = 2; column <= 100; ++column) {
        names += Text(utils::MakeLetterNumber(column) + "1", "Material " + std::to_string(column));
    }
    seeds.emplace_back("far-amount.xlsx", MakePackage(Row(1, names) + Row(1048576, Number("A1048576", "5"))));

    const Entries base = MakePackage(Row(1, Number("A1", "1")), "<si><t>one</t></si>");
    seeds.emplace_back("refused-doctype.xlsx",
                       Replace(base, sheet, "<worksheet",
                               "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                               "<worksheet"));
    seeds.emplace_back("refused-inflation.xlsx", Replace(base, sheet, "<sheetData>", std::string(9 << 20, ' ') +
                                                                                          "<sheetData>"));
    seeds.emplace_back("refused-outside.xlsx",
                       Replace(base, "xl/_rels/workbook.xml.rels", "worksheets/sheet1.xml", "../../../etc/passwd"));
    seeds.emplace_back("refused-reference.xlsx", Replace(base, sheet, "r=\"A1\"><v>", "r=\"XFE1\"><v>"));
    seeds.emplace_back("refused-shared-string.xlsx",
                       Replace(base, sheet, "<c r=\"A1\"><v>1</v>", "<c r=\"A1\" t=\"s\"><v>1</v>"));
    seeds.emplace_back("refused-number.xlsx", Replace(base, sheet, "<v>1</v>", "<v>inf</v>"));
    return seeds;
}

TEST_F(ExcelImportTest, FuzzSeedsAreCommittedAndImportOrAreRefused)
{
    const std::filesystem::path folder(MW_XLSX_FUZZ_CORPUS_DIR);
    const bool update = std::getenv("MW_UPDATE_FUZZ_CORPUS") != nullptr;
    if (update) {
        std::filesystem::create_directories(folder);
    }
    for (const auto& [name, entries] : MakeSeeds()) {
        const std::filesystem::path path = folder / name;
        if (update) {
            WritePackage(path.string(), entries);
        }
        ASSERT_TRUE(std::filesystem::exists(path)) << path << " is missing; run the test with MW_UPDATE_FUZZ_CORPUS=1";
    }
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        try {
            Importer importer({file.path().string()});
            for (const auto& [sheet, settings] : importer.GetSheets()) {
                const std::size_t cells = importer.GetSheetData(sheet).size();
                // What the import page shows of the sheet, which costs what the sheet holds.
                const Importer::SheetPreview preview = importer.GetSheetPreview(sheet);
                EXPECT_LE(preview.rows.size(), Importer::kPreviewRows) << name;
                EXPECT_LE(preview.cells.size(), cells) << name;
                EXPECT_LE(importer.GetCellRoles(sheet).size(), cells) << name;
            }
            // The page keeps Next off for a sheet without a station or location column, which
            // Import refuses.
            for (const auto& [sheet, settings] : importer.GetSheets()) {
                importer.GetSettings(sheet).skip =
                    (importer.GetStatus(sheet) & Importer::NO_STATION_OR_LOCATION_COLUMN) != 0;
            }
            importer.Import(*m_project);
            EXPECT_NE(name.rfind("refused-", 0), 0U) << name << " was read";
        } catch (const Exception& error) {
            EXPECT_EQ(error.GetCode(), ExceptionCode::UNKNOWN_FORMAT) << name;
            EXPECT_EQ(name.rfind("refused-", 0), 0U) << name << " was refused";
        }
    }
    m_transaction->Commit("Import");
    m_manager->GetObjectManager().CheckObjects();
    EXPECT_FALSE(GetQuantityTasks().empty());
}

}  // namespace
}  // namespace mw::importexport::test
