#pragma once

#include <QDialog>
#include <QString>

#include "gui/services/DialogBase.h"

class QListWidget;
class QPushButton;

namespace mw::gui {

/// The folder of the saved window layouts: the application data location + "/layouts".
QString GetWindowLayoutsDirectory();
/// Why `name` cannot name a layout file, empty when it can. The name becomes a file name
/// in the layouts folder, so nothing in it may lead elsewhere or make a hidden file.
QString CheckWindowLayoutName(const QString& name);

/// "Manage Window Layouts": renames and deletes the saved layout files of the layouts
/// folder by their names; the folder is the only state, listed again after every change.
class WindowLayoutDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    explicit WindowLayoutDialog(QWidget* parent);
    ~WindowLayoutDialog() override;

    /// Lists the folder's "*.xml" files by name; the current row stays (row 0 without one).
    void Update() override;
    /// Asks for a new name of the current layout and renames its file; a refused name, an
    /// existing target or a failed rename is told and changes nothing.
    void Rename();
    /// Removes the current layout's file without asking; a failure is told.
    void Delete();

    QListWidget& GetListWidget() const { return *m_listWidget; }
    QPushButton& GetRenameButton() const { return *m_renameButton; }
    QPushButton& GetDeleteButton() const { return *m_deleteButton; }

private:
    /// The current entry's file when it lies in the layouts folder; else tells why not
    /// (under `title`) and returns an empty text.
    QString GetCurrentFile(const QString& title);
    void Warn(const QString& title, const QString& text);

    QListWidget* m_listWidget;
    QPushButton* m_renameButton;
    QPushButton* m_deleteButton;
};

}  // namespace mw::gui
