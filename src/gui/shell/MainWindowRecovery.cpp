// The offer of a backup that an earlier run left behind.

#include "gui/shell/MainWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "gui/document/Document.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/ValueText.h"

namespace mw::gui {

namespace {

QString Tr(const char* text)
{
    return QCoreApplication::translate("mw::gui::MainWindow", text);
}

}  // namespace

void MainWindow::RecoverAutoSave()
{
    // The unnamed project's backup ".autosave" is a hidden file here.
    const QFileInfoList backups = QDir(Document::GetAutoSaveDirectory())
                                      .entryInfoList({QStringLiteral("*.autosave")}, QDir::Files | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    if (backups.isEmpty()) {
        return;
    }
    const QString backup = backups.front().absoluteFilePath();
    const QString project = Document::MakeAbsoluteName(Document::DecodeAutoSaveName(backup));
    const QFileInfo projectFile(project);

    QMessageBox box(QMessageBox::Information, Tr("File Recovery"), QString(), QMessageBox::NoButton, this);
    // One multi-argument arg: a "%2" inside the path stays text.
    box.setText(Tr("Do you want to recover the following file?\n\n%1\n\nOriginal: %3\nBackup: %2")
                    .arg(project.isEmpty() ? Tr("(Unnamed project)") : project,
                         ToString(backups.front().lastModified(), QString()),
                         !project.isEmpty() && projectFile.exists() ? ToString(projectFile.lastModified(), QString())
                                                                    : Tr("(File missing)")));
    QPushButton* recover = box.addButton(Tr("Recover"), QMessageBox::AcceptRole);
    box.addButton(Tr("Don't Recover"), QMessageBox::DestructiveRole);
    box.exec();

    if (box.clickedButton() != recover) {
        QFile::remove(backup);
        return;
    }
    // The document keeps the backup, the work's only copy, until it saves the work or has
    // written a backup of its own, which it does soon: a second crash loses nothing.
    RunCommandBehindBarrier(Tr("Unable to recover file"),
                            [this, &backup] { SetDocument(Document::OpenAutoSave(backup)); });
}

}  // namespace mw::gui
