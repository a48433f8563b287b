/*
 * Builds the filter strings of the file dialogs, matches names against them and associates a
 * format with the running program on an XDG desktop. GetFilter is the one source of descriptions
 * and extensions; GetFilters, FindFormat and RegisterFileTypes read the patterns back out of its
 * text, so what MakeFilter writes must stay readable to GetPatternsExpression. RegisterFileTypes
 * writes the desktop entry, the MIME package and the default application in that order, then
 * refreshes the MIME database. The first failure ends it, and files already written stay in place.
 */
#include "gui/foundation/FormatManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamWriter>

#include "gui/foundation/Exception.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

/// The product word of the format descriptions, never translated.
const QString kProductName = QStringLiteral("Marlowen");

/// What stands inside a filter's last parentheses.
const QRegularExpression& GetPatternsExpression()
{
    // The greedy start skips earlier parentheses: "A (x) (*.b)" captures "*.b". The closing
    // parenthesis must end the text and something must stand inside.
    static const QRegularExpression expression(QStringLiteral("^.*\\(([^)]+)\\)$"));
    return expression;
}

/// The patterns (or, stripped, the extensions) inside the filter's last parentheses.
QStringList GetExtensions(const QString& filter, bool strip)
{
    const QRegularExpressionMatch m = GetPatternsExpression().match(filter);
    // A text without patterns fails here, which is why GetDefaultSuffix, which takes a filter from
    // its caller, tries the match first.
    ASSERT(m.hasMatch());
    QString inner = m.captured(1);
    // Stripping removes every dot, so an extension must not contain one of its own. "*.bmp *.jpg"
    // becomes "bmp jpg", and the "*.*" of all files becomes an empty text, which the split keeps
    // as one empty entry.
    if (strip) {
        inner.remove(QLatin1Char('*'));
        inner.remove(QLatin1Char('.'));
    }
    return inner.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

// ---- The XDG association ----

/// An absolute path from the environment, else the default below the home folder.
QString GetXdgHome(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // An unset, empty or relative value counts as no value. The fallback is appended directly to
    // the home path, so it must begin with '/'.
    return QDir::isAbsolutePath(value) ? value : QDir::homePath() + fallback;
}

/// The first absolute entry of a ':'-separated XDG list, else the default.
QString GetFirstXdgDir(const char* variable, const QString& fallback)
{
    // Relative entries are skipped: "share:/opt/share:/usr/share" gives "/opt/share".
    for (const QString& entry : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry)) {
            return entry;
        }
    }
    return fallback;
}

// Control characters here are those below 0x20 and 0x7f. RegisterFileTypes refuses them in the
// application name and the program path before either reaches a file.
bool HasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            return true;
        }
    }
    return false;
}

/// A desktop-entry string value: backslashes escaped, control characters as \n, \t, \r.
QString EscapeDesktopValue(const QString& text)
{
    QString result;
    // One pass over the input, so a backslash added here is not escaped a second time.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': result += QStringLiteral("\\\\"); break;
        case '\n': result += QStringLiteral("\\n"); break;
        case '\t': result += QStringLiteral("\\t"); break;
        case '\r': result += QStringLiteral("\\r"); break;
        default: result += c;
        }
    }
    return result;
}

/// One Exec argument, quoted as the Desktop Entry rules say: inside double quotes '"', '`',
/// '$' and '\' take a backslash, '%' is doubled; the string-value escape then doubles every
/// backslash. No shell ever reads it.
QString QuoteExecArgument(const QString& argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        switch (c.unicode()) {
        case '"':
        case '`':
        case '$':
        case '\\': quoted += QLatin1Char('\\') + c; break;
        case '%': quoted += QStringLiteral("%%"); break;
        default: quoted += c;
        }
    }
    quoted += QLatin1Char('"');
    // Must run last, so that it also doubles the backslashes added in the loop: /a$b% is first
    // quoted as "/a\$b%%" and leaves as "/a\\$b%%". A backslash in the path ends up as four.
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

/// A MIME subtype word made of lower-case letters, digits and '-'.
QString ToMimeWord(const QString& text)
{
    QString word;
    for (const QChar c : text.toLower()) {
        // The conditional covers the whole "or" expression. Characters are replaced one by one and
        // never dropped: "My App 2" gives "my-app-2".
        word += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c.isDigit() ? c : QLatin1Char('-');
    }
    return word;
}

// Creates the missing folders, then replaces the file as a whole. QSaveFile collects the content
// in a temporary file and puts it in place only at commit(), so a failed or short write leaves an
// earlier file as it was.
bool WriteFile(const QString& path, const QByteArray& content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    return file.write(content) == content.size() && file.commit();
}

// Builds the XML in memory, so that WriteFile gets it in one piece. The writer escapes characters
// such as '&' in the comment, so callers pass plain text.
QByteArray MakeMimePackage(const QString& mimeType, const QString& comment, const QString& extension)
{
    QByteArray content;
    QXmlStreamWriter writer(&content);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("mime-info"));
    writer.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    writer.writeStartElement(QStringLiteral("mime-type"));
    writer.writeAttribute(QStringLiteral("type"), mimeType);
    writer.writeTextElement(QStringLiteral("comment"), comment);
    writer.writeEmptyElement(QStringLiteral("glob"));
    // Attributes go to the element begun last, so this must directly follow the empty "glob"
    // element.
    writer.writeAttribute(QStringLiteral("pattern"), QStringLiteral("*.") + extension);
    writer.writeEndElement();
    writer.writeEndElement();
    writer.writeEndDocument();
    return content;
}

/// mimeapps.list with the default of the MIME type set, every other line kept as it was.
QByteArray SetDefaultApplication(const QByteArray& existing, const QString& mimeType, const QString& desktopId)
{
    const QString group = QStringLiteral("[Default Applications]");
    const QString entry = mimeType + QLatin1Char('=') + desktopId;
    QStringList lines = QString::fromUtf8(existing).split(QLatin1Char('\n'));
    // Text ending in a line break splits into one empty last entry. Without its removal the line
    // break added on return would lengthen the file by an empty line at each run. Empty input
    // becomes an empty list here.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    qsizetype groupLine = -1;
    // The line after the last non-blank line of the group, where a new entry goes. For the lines
    // "[Default Applications]", "a=b", "" and "[X]" it ends as 2, so the entry lands before the
    // blank line that separates the groups.
    qsizetype insertAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines[i].trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            // The next header closes the group, so the same MIME type listed in another group is
            // not touched.
            if (groupLine >= 0) {
                break;
            }
            if (trimmed == group) {
                groupLine = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (groupLine < 0) {
            continue;
        }
        if (!trimmed.isEmpty()) {
            insertAt = i + 1;
        }
        // Compares the whole key before the first '=', with blanks around it ignored. The matching
        // line is replaced completely, including any further applications it listed, and the
        // search ends there.
        if (trimmed.section(QLatin1Char('='), 0, 0).trimmed() == mimeType) {
            lines[i] = entry;
            return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        }
    }
    if (groupLine < 0) {
        // A new group is set off by a blank line, unless the file is empty or already ends in one.
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append(group);
        lines.append(entry);
    } else {
        lines.insert(insertAt, entry);
    }
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool UpdateMimeDatabase(const QString& mimeDir)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // Without the program there is nothing to run, and this counts as success, so registration
    // does not fail for lack of it.
    if (program.isEmpty()) {
        return true;
    }
    QProcess process;
    process.start(program, {mimeDir});
    // Blocks the calling thread for up to 60000 ms. A program that cannot start, runs longer,
    // crashes or returns a code other than 0 gives false; one still running is killed when
    // `process` is destroyed.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace

QString FormatManager::GetFilter(Format format)
{
    switch (format) {
    // MakeFilter puts "*." before each extension, so this becomes "All files (*.*)", which
    // GetExtensions strips to an empty extension.
    case AllFiles: return MakeFilter(tr("All files"), {QStringLiteral("*")});
    case Project:
        // The order matters: GetDefaultSuffix and RegisterFileTypes take the first extension, here
        // "mwproj".
        return MakeFilter(tr("%1 files").arg(kProductName),
                          {QStringLiteral("mwproj"), QStringLiteral("kpq"), QStringLiteral("wzj")});
    case Xml: return MakeFilter(tr("%1 XML files").arg(kProductName), {QStringLiteral("xml")});
    case Pdf: return MakeFilter(tr("PDF files"), {QStringLiteral("pdf")});
    case Image:
        return MakeFilter(tr("Image files"), {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png")});
    case Excel: return MakeFilter(tr("Excel files"), {QStringLiteral("xlsx")});
    case MsProjectXml: return MakeFilter(tr("Microsoft Project 2013 XML files"), {QStringLiteral("xml")});
    case LegacyProject: return MakeFilter(tr("Marlowen files"), {QStringLiteral("mw5")});
    case Xyz: return MakeFilter(tr("XYZ files"), {QStringLiteral("xyz")});
    }
    ASSERT(false);
}

// The leading "*." serves the first extension and the separator the others: "bmp" and "jpg" give
// "(*.bmp *.jpg)". Both texts go into one arg() call, so a "%2" within the description is not
// taken for a placeholder.
QString FormatManager::MakeFilter(const QString& description, const QStringList& extensions)
{
    // Qt's file dialogs read the patterns of a filter separated by blanks.
    return QStringLiteral("%1 (%2)").arg(description, QStringLiteral("*.") + extensions.join(QStringLiteral(" *.")));
}

QString FormatManager::GetFilters(const QList<Format>& formats, const QString& description)
{
    QStringList filters;
    if (!description.isEmpty()) {
        QStringList patterns;
        for (const Format format : formats) {
            // All files would make the combined entry match everything, so it appears only as an
            // entry of its own below.
            if (format == AllFiles) {
                continue;
            }
            for (const QString& pattern : GetExtensions(GetFilter(format), false)) {
                // Formats may share a pattern: Xml and MsProjectXml both bring "*.xml", which is
                // listed once.
                if (!patterns.contains(pattern)) {
                    patterns.append(pattern);
                }
            }
        }
        filters.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    }
    for (const Format format : formats) {
        filters.append(GetFilter(format));
    }
    return filters.join(QStringLiteral(";;"));
}

QString FormatManager::GetDefaultSuffix(const QString& filter)
{
    if (!GetPatternsExpression().match(filter).hasMatch()) {
        return QString();
    }
    // "Image files (*.bmp *.jpg *.png)" gives "bmp".
    return GetExtensions(filter, true).value(0);
}

QStringList FormatManager::FindFormat(const QStringList& fileNames, const QList<Format>& formats)
{
    QList<Format> seen;
    QList<QRegularExpression> expressions;
    for (const Format format : formats) {
        if (format == AllFiles) {
            // Hands back the list as it came, with its duplicates; the normal path below lists a
            // repeated name once.
            return fileNames;
        }
        if (seen.contains(format)) {
            continue;
        }
        seen.append(format);
        QStringList extensions = GetExtensions(GetFilter(format), true);
        for (QString& extension : extensions) {
            extension = QRegularExpression::escape(extension);
        }
        // The group makes the dot and the end anchor apply to every alternative: Project gives
        // "^.*\.(?:mwproj|kpq|wzj)$". Without it "kpq" would match anywhere in a name.
        expressions.append(
            QRegularExpression(QStringLiteral("^.*\\.(?:%1)$").arg(extensions.join(QLatin1Char('|')))));
    }
    QStringList found;
    for (const QString& fileName : fileNames) {
        if (found.contains(fileName)) {
            continue;
        }
        for (const QRegularExpression& expression : expressions) {
            if (expression.match(fileName).hasMatch()) {
                found.append(fileName);
                break;
            }
        }
    }
    return found;
}

void FormatManager::CheckSupported(const QString& fileName)
{
    // Both endings need a test, as a name ending in ".txlzip" does not end in ".txl". Unlike in
    // FindFormat, case is ignored, so "A.TXL" is refused too.
    if (fileName.endsWith(QStringLiteral(".txl"), Qt::CaseInsensitive) ||
        fileName.endsWith(QStringLiteral(".txlzip"), Qt::CaseInsensitive)) {
        MW_THROW(Exception(tr("TAVRIK XML (.txl/.txlzip) is no longer supported.")));
    }
}

bool FormatManager::RegisterFileTypes(Format format, bool allUsers)
{
    // Empty for AllFiles, which the check below refuses.
    const QString extension = GetExtensions(GetFilter(format), true).value(0);
    const QString application = QCoreApplication::applicationName();
    const QString executable = QCoreApplication::applicationFilePath();
    // A line break in the path cannot be written into an Exec line without changing its meaning.
    // The application name becomes file names: it must not lead out of the folders.
    if (extension.isEmpty() || application.isEmpty() || application.contains(QLatin1Char('/')) ||
        application.startsWith(QLatin1Char('.')) || HasControlCharacter(application) ||
        !QDir::isAbsolutePath(executable) || HasControlCharacter(executable)) {
        return false;
    }
    // For an application "Demo" and the extension "mwproj" the names are "Demo.mwprojfile",
    // "Demo.mwprojfile.desktop" and "application/x-demo-mwproj". They depend only on the
    // application name and the format, so a second run replaces its own files and entry.
    const QString progId = QStringLiteral("%1.%2file").arg(application, extension);
    const QString desktopId = progId + QStringLiteral(".desktop");
    const QString mimeType = QStringLiteral("application/x-%1-%2").arg(ToMimeWord(application), extension);
    const QString description = tr("%1 %2").arg(application, QStringLiteral("Document"));

    const QString dataDir = allUsers ? GetFirstXdgDir("XDG_DATA_DIRS", QStringLiteral("/usr/local/share"))
                                     : GetXdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    const QString configDir = allUsers ? GetFirstXdgDir("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"))
                                       : GetXdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    const QString mimeDir = dataDir + QStringLiteral("/mime");

    // "%f" is no placeholder to arg() and stays for the launcher, which puts the opened file
    // there. All values go in with one arg() call, so a '%' in the program path is not read as a
    // placeholder.
    const QString desktopEntry = QStringLiteral("[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Name=%1\n"
                                                "Comment=%2\n"
                                                "Exec=%3 %f\n"
                                                "MimeType=%4;\n"
                                                "NoDisplay=true\n"
                                                "Terminal=false\n")
                                     .arg(EscapeDesktopValue(application), EscapeDesktopValue(description),
                                          QuoteExecArgument(executable), mimeType);
    // Written before mimeapps.list, so that a failure here leaves no default that names a missing
    // desktop entry.
    if (!WriteFile(dataDir + QStringLiteral("/applications/") + desktopId, desktopEntry.toUtf8())) {
        return false;
    }
    if (!WriteFile(mimeDir + QStringLiteral("/packages/") + progId + QStringLiteral(".xml"),
                   MakeMimePackage(mimeType, description, extension))) {
        return false;
    }
    const QString mimeAppsPath = configDir + QStringLiteral("/mimeapps.list");
    QByteArray mimeApps;
    QFile existing(mimeAppsPath);
    if (existing.exists()) {
        // A list that exists but cannot be read ends the registration. Going on with empty content
        // would replace the file and lose its other defaults.
        if (!existing.open(QIODevice::ReadOnly)) {
            return false;
        }
        mimeApps = existing.readAll();
        existing.close();
    }
    if (!WriteFile(mimeAppsPath, SetDefaultApplication(mimeApps, mimeType, desktopId))) {
        return false;
    }
    // Comes last, because the program builds the database from the package files written above.
    return UpdateMimeDatabase(mimeDir);
}

}  // namespace mw::gui
