#pragma once

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>

namespace mw::gui::test {

/// One cell of a worksheet as written: its type attribute ("n", "s", "b", ... or empty),
/// its style index and its value (shared strings resolved).
struct WorkbookCell {
    QString type;
    int style = 0;
    QString value;
};

struct WorkbookFont {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString size;
    QString color;
    QString name;
};

/// The parts of an .xlsx file that exports are checked by, read with libzip and
/// QXmlStreamReader independently of the writer.
struct Workbook {
    /// Cells of the first worksheet by reference ("A1").
    std::map<QString, WorkbookCell> cells;
    /// Number format text of each cell style (built-in ones by their text).
    std::vector<QString> styleFormats;
    std::vector<int> styleFonts;
    std::vector<int> styleFills;
    /// Horizontal alignment of each cell style, empty for the default.
    std::vector<QString> styleAlignments;
    std::vector<WorkbookFont> fonts;
    /// Pattern type and colour of each fill.
    std::vector<std::pair<QString, QString>> fills;
    QString creator;
    QString title;

    const WorkbookCell* Find(const QString& reference) const;
    QString GetFormat(const QString& reference) const;
    const WorkbookFont& GetFont(const QString& reference) const;
    QString GetAlignment(const QString& reference) const;
};

/// Empty entries when the file cannot be read.
QByteArray ReadZipEntry(const QString& fileName, const char* entry);
Workbook ReadWorkbook(const QString& fileName);

}  // namespace mw::gui::test
