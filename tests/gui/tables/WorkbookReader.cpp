/*
 * Reads selected parts of an xlsx file, a zip archive of XML documents, into a plain structure
 * that tests can query. Each part is extracted on its own and parsed as a stream: shared strings
 * first, because cells refer to them by index, then the first sheet, the styles and the document
 * properties. A cell keeps only a style index, which the lookup methods resolve through parallel
 * lists filled from the styles part.
 */
#include "WorkbookReader.h"

#include <QXmlStreamReader>

#include <zip.h>

namespace mw::gui::test {

namespace {

// Number formats with these ids are predefined and need no entry in the styles part. Other ids
// yield a visible marker, so 14 becomes "builtin 14" and shows up plainly in a failed comparison.
QString BuiltInFormat(int id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    default: return QStringLiteral("builtin %1").arg(id);
    }
}

}  // namespace

// Returns the unpacked entry, or an empty array if the archive or the entry cannot be opened.
// Parsing an empty array ends at once with no elements, so an absent part simply leaves its fields
// unfilled.
QByteArray ReadZipEntry(const QString& fileName, const char* entry)
{
    int error = 0;
    zip_t* archive = zip_open(fileName.toUtf8().constData(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return {};
    }
    QByteArray data;
    zip_stat_t stat;
    if (zip_stat(archive, entry, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, entry, 0)) {
            data.resize(static_cast<qsizetype>(stat.size));
            const zip_int64_t read = zip_fread(file, data.data(), stat.size);
            // The buffer was sized from the directory entry; this cuts it to the bytes really
            // read, and to nothing when the read reports an error as a negative count.
            data.resize(read < 0 ? 0 : static_cast<qsizetype>(read));
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return data;
}

Workbook ReadWorkbook(const QString& fileName)
{
    Workbook workbook;
    std::vector<QString> strings;
    {
        QXmlStreamReader xml(ReadZipEntry(fileName, "xl/sharedStrings.xml"));
        while (!xml.atEnd()) {
            xml.readNext();
            // Positions in the list count t elements, so they match the cells' indexes as long as
            // each shared string consists of one t.
            if (xml.isStartElement() && xml.name() == QLatin1String("t")) {
                strings.push_back(xml.readElementText());
            }
        }
    }
    {
        QXmlStreamReader xml(ReadZipEntry(fileName, "xl/worksheets/sheet1.xml"));
        // Lives outside the loop because a v element arrives in a later round than the c element
        // that names its cell.
        QString reference;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) {
                continue;
            }
            if (xml.name() == QLatin1String("c")) {
                reference = xml.attributes().value(QLatin1String("r")).toString();
                // Creates the entry even if no v follows, so a cell with formatting alone can be
                // found, with an empty value. Without an s attribute the style is 0.
                WorkbookCell& cell = workbook.cells[reference];
                cell.type = xml.attributes().value(QLatin1String("t")).toString();
                cell.style = xml.attributes().value(QLatin1String("s")).toInt();
            } else if (xml.name() == QLatin1String("v")) {
                WorkbookCell& cell = workbook.cells[reference];
                cell.value = xml.readElementText();
                // For type "s" the value is an index: "3" is replaced by strings.at(3), which
                // throws if the list is shorter.
                if (cell.type == QLatin1String("s")) {
                    cell.value = strings.at(cell.value.toUInt());
                }
            }
        }
    }
    {
        QXmlStreamReader xml(ReadZipEntry(fileName, "xl/styles.xml"));
        std::map<int, QString> numberFormats;
        // Remembers the last container opened, since equal names occur in several: an xf under
        // cellStyleXfs must not be added to the cell styles, or all later indexes would shift. It
        // stays set until the next listed container begins.
        QString section;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) {
                continue;
            }
            const auto attribute = [&xml](const char* name) {
                return xml.attributes().value(QLatin1String(name)).toString();
            };
            const QStringView name = xml.name();
            if (name == QLatin1String("numFmt")) {
                numberFormats[attribute("numFmtId").toInt()] = attribute("formatCode");
            } else if (name == QLatin1String("fonts") || name == QLatin1String("fills") ||
                       name == QLatin1String("cellXfs") || name == QLatin1String("cellStyleXfs")) {
                section = name.toString();
            } else if (section == QLatin1String("fonts")) {
                if (name == QLatin1String("font")) {
                    workbook.fonts.emplace_back();
                } else if (name == QLatin1String("b")) {
                    workbook.fonts.back().bold = true;
                } else if (name == QLatin1String("i")) {
                    workbook.fonts.back().italic = true;
                } else if (name == QLatin1String("u")) {
                    workbook.fonts.back().underline = true;
                } else if (name == QLatin1String("sz")) {
                    workbook.fonts.back().size = attribute("val");
                } else if (name == QLatin1String("color")) {
                    workbook.fonts.back().color = attribute("rgb");
                } else if (name == QLatin1String("name")) {
                    workbook.fonts.back().name = attribute("val");
                }
            } else if (section == QLatin1String("fills")) {
                if (name == QLatin1String("patternFill")) {
                    // Adds the fill with an empty colour; a nested fgColor then completes this
                    // last entry.
                    workbook.fills.emplace_back(attribute("patternType"), QString());
                } else if (name == QLatin1String("fgColor")) {
                    workbook.fills.back().second = attribute("rgb");
                }
            } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                const int id = attribute("numFmtId").toInt();
                const auto it = numberFormats.find(id);
                // Formats defined in the file take precedence. With numFmtId 10 and no such
                // definition the result is "0.00%".
                workbook.styleFormats.push_back(it != numberFormats.end() ? it->second : BuiltInFormat(id));
                workbook.styleFonts.push_back(attribute("fontId").toInt());
                workbook.styleFills.push_back(attribute("fillId").toInt());
                // Each xf adds one element to all four lists, which keeps them aligned under one
                // style index. The alignment stays empty unless a nested element sets it.
                workbook.styleAlignments.emplace_back();
            } else if (section == QLatin1String("cellXfs") && name == QLatin1String("alignment")) {
                workbook.styleAlignments.back() = attribute("horizontal");
            }
        }
    }
    {
        QXmlStreamReader xml(ReadZipEntry(fileName, "docProps/core.xml"));
        while (!xml.atEnd()) {
            xml.readNext();
            // The reader's name() leaves out the namespace prefix, so dc:creator matches as well.
            if (xml.isStartElement() && xml.name() == QLatin1String("creator")) {
                workbook.creator = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("title")) {
                workbook.title = xml.readElementText();
            }
        }
    }
    return workbook;
}

// The pointer refers into the workbook's own cells and is null if the reference was not read.
const WorkbookCell* Workbook::Find(const QString& reference) const
{
    const auto it = cells.find(reference);
    return it != cells.end() ? &it->second : nullptr;
}

QString Workbook::GetFormat(const QString& reference) const
{
    const WorkbookCell* cell = Find(reference);
    return cell != nullptr ? styleFormats.at(static_cast<std::size_t>(cell->style)) : QString();
}

// Resolves two indexes: the cell's style selects an entry in styleFonts, and that entry selects
// the font. With style 2 and styleFonts[2] equal to 1 the result is fonts[1]. The reference must
// name a cell that was read, as there is no empty font to return.
const WorkbookFont& Workbook::GetFont(const QString& reference) const
{
    return fonts.at(static_cast<std::size_t>(styleFonts.at(static_cast<std::size_t>(Find(reference)->style))));
}

// An empty result means either that the cell is absent or that its style sets no horizontal
// alignment; Find tells the two apart.
QString Workbook::GetAlignment(const QString& reference) const
{
    const WorkbookCell* cell = Find(reference);
    return cell != nullptr ? styleAlignments.at(static_cast<std::size_t>(cell->style)) : QString();
}

}  // namespace mw::gui::test
