#pragma once

#include <QDialog>
#include <QStringList>

#include "gui/services/DialogBase.h"

class QCheckBox;
class QListWidget;

namespace mw::gui {

/// The welcome dialog of a start without a project: a blank project, one from a template, the
/// open-file dialog or a recent project.
class StartupDialog : public DialogBase<QDialog> {
    Q_OBJECT
public:
    enum Choice { CreateBlank = 0, CreateFromTemplate = 1, OpenExisting = 2, OpenRecent = 3 };

    /// `recentFiles` most recent first.
    StartupDialog(const QStringList& recentFiles, QWidget* parent);

    /// Stores the choice and accepts the dialog.
    void Choose(Choice choice);
    Choice GetChoice() const { return m_choice; }
    bool GetDontShowAgain() const;
    /// The canonical path of the selected recent project, or its path as listed when its file
    /// is gone; empty when none is selected.
    QString GetRecentFile() const;
    /// The tool tip of a recent file in the lists that offer it: its canonical path, or the
    /// path as listed when the file is gone, in the system's separators.
    static QString MakeRecentFileToolTip(const QString& path);

private:
    QCheckBox* m_dontShowAgain = nullptr;
    QListWidget* m_recentFiles = nullptr;
    Choice m_choice = CreateBlank;
};

}  // namespace mw::gui
