/*
 * Makes the .xlsx files of the tests in two ways. WriteWorkbook turns sheet descriptions into a
 * regular workbook with libxlsxwriter. MakePackage builds the XML parts as texts in memory, which
 * a caller may alter before WritePackage zips them with libzip. Both writers report a failure as
 * std::runtime_error.
 */
#include "excel/ExcelTestFiles.h"

#include <locale.h>

#include <memory>
#include <stdexcept>

#include <xlsxwriter.h>
#include <zip.h>

namespace mw::importexport::test {

// Goes through Set, so a value already in one of the cells is replaced. SetRow(3, 2, {a, b}) fills
// (3, 2) and (3, 3); no position can be left out, so a gap needs a second call.
SheetSpec& SheetSpec::SetRow(int row, int column, const std::vector<CellValue>& values)
{
    for (const CellValue& value : values) {
        Set(row, column++, value);
    }
    return *this;
}

namespace {

void Write(const std::string& path, const std::vector<SheetSpec>& sheets, const std::string& title);

}  // namespace

void WriteWorkbook(const std::string& path, const std::vector<SheetSpec>& sheets, const std::string& title)
{
    // The writer prints numbers in the thread's locale: a decimal comma would corrupt the file.
    const locale_t numeric = newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE));
    // Switches this thread alone; other threads and the global locale keep their number format.
    const locale_t previous = uselocale(numeric);
    // Serves as a scope guard, so the locale is restored even when Write throws. The inner
    // uselocale puts the previous locale back and returns the temporary one, which is freed only
    // then, because a locale must not be freed while in use.
    const std::unique_ptr<void, void (*)(void*)> restore(previous, [](void* locale) {
        freelocale(uselocale(static_cast<locale_t>(locale)));
    });
    Write(path, sheets, title);
}

namespace {

void Write(const std::string& path, const std::vector<SheetSpec>& sheets, const std::string& title)
{
    lxw_workbook* workbook = workbook_new(path.c_str());
    if (workbook == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    std::string titleText = title;  // the writer's record takes a modifiable text
    if (!title.empty()) {
        // Zeroed, so the properties other than the title stay unset.
        lxw_doc_properties properties{};
        properties.title = titleText.data();
        workbook_set_properties(workbook, &properties);
    }
    for (const SheetSpec& sheet : sheets) {
        // A null name lets the library choose its own default, Sheet1, Sheet2 and so on.
        lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.title.empty() ? nullptr : sheet.title.c_str());
        if (worksheet == nullptr) {
            // Closing is also what releases the workbook, so it is needed before the throw.
            workbook_close(workbook);
            throw std::runtime_error("cannot add the sheet \"" + sheet.title + "\" to " + path);
        }
        for (const auto& [reference, value] : sheet.cells) {
            // The library counts from 0: cell (1, 1) of the description is written at row 0,
            // column 0.
            const auto row = lxw_row_t(reference.first - 1);
            const auto column = lxw_col_t(reference.second - 1);
            if (const double* number = std::get_if<double>(&value)) {
                worksheet_write_number(worksheet, row, column, *number, nullptr);
            } else if (const std::string* text = std::get_if<std::string>(&value)) {
                worksheet_write_string(worksheet, row, column, text->c_str(), nullptr);
            } else {
                // Only bool is left of the three alternatives here, so std::get cannot throw.
                worksheet_write_boolean(worksheet, row, column, std::get<bool>(value) ? 1 : 0, nullptr);
            }
        }
    }
    // The file is assembled here, so errors of writing show up now and not at workbook_new. The
    // workbook is released in either case.
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

// The entries are added in the order of the map, sorted by name, which together with the fixed
// time keeps the output repeatable. An existing file is replaced.
void WritePackage(const std::string& path, const std::map<std::string, std::string>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    for (const auto& [name, content] : entries) {
        // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it, so
        // the entries must stay unchanged until zip_close.
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        const zip_int64_t index =
            source != nullptr ? zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) : -1;
        // A fixed time, so that the same entries make the same bytes.
        if (index < 0 || zip_file_set_mtime(archive, zip_uint64_t(index), 1704067200, 0) != 0) {
            // A source belongs to the archive once it is added, so it is freed here only when
            // adding failed. If just the time could not be set, zip_discard releases it.
            if (index < 0) {
                zip_source_free(source);
            }
            zip_discard(archive);
            throw std::runtime_error("cannot add " + name + " to " + path);
        }
    }
    // The buffers are read when the archive is written, here.
    if (zip_close(archive) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(archive);
        throw std::runtime_error("cannot write " + path);
    }
}

// The arguments are inserted as raw XML without escaping, so a caller can also produce content
// that a regular writer would refuse.
std::map<std::string, std::string> MakePackage(const std::string& sheetData, const std::string& sharedStrings,
                                               const std::string& core)
{
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
    const std::string relationships = "http://schemas.openxmlformats.org/package/2006/relationships";
    const std::string officeRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::map<std::string, std::string> entries;
    // Gives defaults by file extension and no type for single parts; what a part is follows from
    // the relationships.
    entries["[Content_Types].xml"] =
        header +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    // Stays without its closing tag until the optional core part has been added.
    std::string packageRelationships =
        header + "<Relationships xmlns=\"" + relationships + "\"><Relationship Id=\"rId1\" Type=\"" +
        officeRelationships + "/officeDocument\" Target=\"xl/workbook.xml\"/>";
    if (!core.empty()) {
        packageRelationships += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                                "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>";
        entries["docProps/core.xml"] = header + core;
    }
    entries["_rels/.rels"] = packageRelationships + "</Relationships>";
    // The r:id names an entry in the workbook's own relationships below. Ids are local to their
    // .rels file, so this rId1 is not the rId1 of the package.
    entries["xl/workbook.xml"] = header + "<workbook xmlns=\"" + kSpreadsheetNamespace + "\" xmlns:r=\"" +
                                 officeRelationships +
                                 "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    // Targets are relative to the folder of the workbook part: worksheets/sheet1.xml means
    // xl/worksheets/sheet1.xml, the entry name used at the end.
    std::string workbookRelationships = header + "<Relationships xmlns=\"" + relationships +
                                        "\"><Relationship Id=\"rId1\" Type=\"" + officeRelationships +
                                        "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The part and its relationship are added together or not at all, so no relationship points to
    // a missing entry.
    if (!sharedStrings.empty()) {
        workbookRelationships += "<Relationship Id=\"rId2\" Type=\"" + officeRelationships +
                                 "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        entries["xl/sharedStrings.xml"] =
            header + "<sst xmlns=\"" + kSpreadsheetNamespace + "\">" + sharedStrings + "</sst>";
    }
    entries["xl/_rels/workbook.xml.rels"] = workbookRelationships + "</Relationships>";
    entries["xl/worksheets/sheet1.xml"] = header + "<worksheet xmlns=\"" + kSpreadsheetNamespace +
                                          "\"><sheetData>" + sheetData + "</sheetData></worksheet>";
    return entries;
}

}  // namespace mw::importexport::test
