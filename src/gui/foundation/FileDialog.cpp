/*
 * Runs file dialogs that judge files by name alone and give a saved file an extension of the
 * chosen filter. The static openers each build a dialog on the stack, set its mode and leave the
 * rest to Run, which preselects the filter, executes the dialog and reads back filter and names.
 * WithExtensionOf holds the extension rule for both accept() and Run; a name it has mended passes
 * through unchanged, so applying it twice adds nothing.
 */
#include "gui/foundation/FileDialog.h"

#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace mw::gui {
namespace {

/// The type of a file by its name alone.
QMimeType MimeTypeByName(const QFileInfo& info)
{
    // MatchExtension keeps the lookup from opening the file. A name that no pattern matches still
    // gives a valid type, Qt's default for unknown data.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

/// The extensions inside the filter's last parentheses, without "*." ("*" gives none).
QStringList GetFilterExtensions(const QString& filter)
{
    // The anchor at the end picks the last parentheses: "Image (raw) (*.a *.b)" gives "*.a *.b".
    static const QRegularExpression patterns(QStringLiteral("\\(([^)]*)\\)\\s*$"));
    const QRegularExpressionMatch match = patterns.match(filter);
    QStringList extensions;
    if (!match.hasMatch()) {
        return extensions;
    }
    for (const QString& pattern : match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Only a pattern that spells out one extension can complete a name: "*.tar.gz" gives
        // "tar.gz", while "*", "*.*" and "*.jp?" are passed over.
        if (pattern.startsWith(QStringLiteral("*.")) && pattern.size() > 2 && !pattern.contains(QLatin1Char('?')) &&
            pattern.indexOf(QLatin1Char('*'), 1) < 0) {
            extensions.append(pattern.mid(2));
        }
    }
    return extensions;
}

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const
{
    // A folder called "photos.png" must not be shown as an image, so folders skip the lookup by
    // name.
    if (info.isDir()) {
        return QFileIconProvider::icon(info);
    }
    const QMimeType mime = MimeTypeByName(info);
    // Falls back from the type's own theme icon to its generic one, then to Qt's plain file icon.
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File)));
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const
{
    if (info.isDir()) {
        return QFileIconProvider::type(info);
    }
    const QMimeType mime = MimeTypeByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

const NameOnlyIconProvider& NameOnlyIconProvider::GetInstance()
{
    // Never deleted, so no destructor at program exit can take it from a listing thread.
    static const auto* instance = new NameOnlyIconProvider;
    return *instance;
}

// Qt does not take ownership of an icon provider, so every dialog can point to the shared one.
FileDialog::FileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filters)
    : QFileDialog(parent, caption, directory, filters)
{
    // The dialog only asks; the provider keeps no state of its own.
    setIconProvider(const_cast<NameOnlyIconProvider*>(&NameOnlyIconProvider::GetInstance()));
}

QString FileDialog::WithExtensionOf(const QString& fileName, const QString& filter)
{
    const QStringList extensions = GetFilterExtensions(filter);
    if (extensions.isEmpty() || fileName.isEmpty()) {
        return fileName;
    }
    for (const QString& extension : extensions) {
        if (fileName.endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)) {
            return fileName;
        }
    }
    // A foreign extension is kept, not replaced: with "(*.bmp *.jpg)", "a.JPG" stays but "a.txt"
    // becomes "a.txt.bmp".
    return fileName + QLatin1Char('.') + extensions.constFirst();
}

void FileDialog::accept()
{
    // The name is mended in the name field, so that the question whether to replace a file
    // and the file written are those of the mended name.
    if (acceptMode() == AcceptSave) {
        const QStringList files = selectedFiles();
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // The field is missing when the platform shows its own dialog. A folder's name stays as
        // typed, since accepting it opens the folder.
        if (files.size() == 1 && edit != nullptr && !QFileInfo(files.constFirst()).isDir()) {
            const QString mended = WithExtensionOf(files.constFirst(), selectedNameFilter());
            if (mended != files.constFirst()) {
                // Must come before QFileDialog::accept(), which reads the field again.
                edit->setText(mended);
            }
        }
    }
    QFileDialog::accept();
}

QStringList FileDialog::Run(QString* selectedFilter)
{
    if (selectedFilter != nullptr && !selectedFilter->isEmpty()) {
        selectNameFilter(*selectedFilter);
    }
    // On cancel the caller's `selectedFilter` keeps its old value.
    if (exec() != QDialog::Accepted) {
        return {};
    }
    if (selectedFilter != nullptr) {
        *selectedFilter = selectedNameFilter();
    }
    QStringList files = selectedFiles();
    // A platform's own dialog does not pass accept(); its name is mended here.
    if (acceptMode() == AcceptSave) {
        for (QString& file : files) {
            file = WithExtensionOf(file, selectedNameFilter());
        }
    }
    return files;
}

QString FileDialog::GetOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                    const QString& filters, QString* selectedFilter)
{
    FileDialog dialog(parent, caption, directory, filters);
    dialog.setFileMode(ExistingFile);
    return dialog.Run(selectedFilter).value(0);
}

QStringList FileDialog::GetOpenFileNames(QWidget* parent, const QString& caption, const QString& directory,
                                         const QString& filters, QString* selectedFilter)
{
    FileDialog dialog(parent, caption, directory, filters);
    dialog.setFileMode(ExistingFiles);
    return dialog.Run(selectedFilter);
}

QString FileDialog::GetSaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                    const QString& filters, QString* selectedFilter)
{
    FileDialog dialog(parent, caption, proposed, filters);
    // The file mode stays at Qt's default, AnyFile, so a name that does not exist yet is accepted.
    dialog.setAcceptMode(AcceptSave);
    return dialog.Run(selectedFilter).value(0);
}

}  // namespace mw::gui
