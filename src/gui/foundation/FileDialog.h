#pragma once

#include <QFileDialog>
#include <QFileIconProvider>
#include <QString>
#include <QStringList>

class QWidget;

namespace mw::gui {

/// Icons and type names of files from their names alone. Qt's own provider reads a file's
/// first bytes when its name does not tell its type, and a file of a device or process
/// folder may block that read for good.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

    /// The one that the program's file dialogs and file lists share; it lives as long as the
    /// program, as a dialog's listing thread may still ask it while the dialog goes.
    static const NameOnlyIconProvider& GetInstance();
};

/// The program's file dialog: it types the files it lists by their names, and in a save
/// dialog a name that does not end in an extension of the chosen type gets that type's
/// first one, before the dialog asks whether to replace a file of that name.
class FileDialog : public QFileDialog {
    Q_OBJECT
public:
    FileDialog(QWidget* parent, const QString& caption, const QString& directory, const QString& filters);

    /// `fileName` ending in an extension of `filter` ("Name (*.a *.b)"), compared without
    /// regard to case; else with the filter's first extension added. A filter of all files
    /// or without patterns leaves the name as it stands.
    static QString WithExtensionOf(const QString& fileName, const QString& filter);

    /// The chosen file, empty when the dialog was cancelled; `selectedFilter`, when given,
    /// starts the dialog on that type and receives the chosen one.
    static QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& directory,
                                   const QString& filters, QString* selectedFilter = nullptr);
    static QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& directory,
                                        const QString& filters, QString* selectedFilter = nullptr);
    static QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                   const QString& filters, QString* selectedFilter = nullptr);

    void accept() override;

private:
    /// The chosen files after an accepted run, else none.
    QStringList Run(QString* selectedFilter);
};

}  // namespace mw::gui
