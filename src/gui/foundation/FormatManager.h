#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace mw::gui {

/// The kinds of files of the file dialogs: descriptions, extensions and filter strings, the
/// refusal of the retired exchange format, and the desktop's association of project files.
/// Only static operations; its class name is the translation context of its texts.
class FormatManager : public QObject {
    Q_OBJECT

public:
    enum Format {
        AllFiles = 0,
        Project = 1,
        Xml = 2,
        Pdf = 3,
        Image = 4,
        Excel = 5,
        MsProjectXml = 6,
        LegacyProject = 7,
        Xyz = 8,
    };

    FormatManager() = delete;

    /// "<description> (*.ext1 *.ext2)"; a value outside the enumeration fails the check "false".
    static QString GetFilter(Format format);
    static QString MakeFilter(const QString& description, const QStringList& extensions);
    /// The file-dialog list: with a description first one entry holding every format's
    /// patterns (each once), then each format's filter; joined by ";;".
    static QString GetFilters(const QList<Format>& formats, const QString& description = {});
    /// The first extension of a filter of GetFilter, which a save dialog gives a name typed
    /// without one; empty for all files and for a text that is no filter.
    static QString GetDefaultSuffix(const QString& filter);
    /// The names (in their order) that end in an extension of one of the formats, compared
    /// case-sensitively; all names once the list reaches AllFiles.
    static QStringList FindFormat(const QStringList& fileNames, const QList<Format>& formats);
    /// Throws mw::gui::Exception for the retired TAVRIK XML names (".txl", ".txlzip").
    static void CheckSupported(const QString& fileName);
    /// Associates the format's first extension with this program through the per-user XDG
    /// files (all users: the first system data and configuration folders, written only if
    /// permitted; nothing is elevated): a desktop entry, a shared-mime-info package and the
    /// default application in mimeapps.list, then update-mime-database when installed.
    /// Returns whether every step succeeded, so that the caller can tell the user.
    static bool RegisterFileTypes(Format format, bool allUsers);
};

}  // namespace mw::gui
