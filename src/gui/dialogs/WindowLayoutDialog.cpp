/*
 * Manages the saved window layouts as plain files. Update lists the folder and keeps each file's
 * resolved path with its list item; Rename and Delete take that path through GetCurrentFile, which
 * refuses a file outside the folder, and then call Update again, also after a failure, so the list
 * shows what is on the disk. Both need a current item, which the button states ensure.
 * CheckWindowLayoutName holds the rules for names typed by the user.
 */
#include "gui/dialogs/WindowLayoutDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "gui/services/Help.h"
#include "utils/Exception.h"

namespace mw::gui {

namespace {

// Contains the dot: it makes the filter "*.xml" and is appended to a typed name, so "Plan" becomes
// "Plan.xml".
const QString kExtension = QStringLiteral(".xml");

/// The layouts folder as the file system resolves it; empty when it does not exist.
QString GetCanonicalLayoutsDirectory()
{
    return QDir(GetWindowLayoutsDirectory()).canonicalPath();
}

}  // namespace

QString GetWindowLayoutsDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/layouts");
}

// Gives the reason of the first rule broken: "../x" is refused for its slash, before the test for
// "..". An empty name passes, so a caller has to deal with it, as Rename does.
QString CheckWindowLayoutName(const QString& name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) {
        return WindowLayoutDialog::tr("A window layout name cannot contain \"/\" or \"\\\".");
    }
    if (name.contains(QLatin1String(".."))) {
        return WindowLayoutDialog::tr("A window layout name cannot contain \"..\".");
    }
    if (name.startsWith(QLatin1Char('.'))) {
        return WindowLayoutDialog::tr("A window layout name cannot start with a dot.");
    }
    for (const QChar character : name) {
        if (character.category() == QChar::Other_Control) {
            return WindowLayoutDialog::tr("A window layout name cannot contain control characters.");
        }
    }
    return QString();
}

WindowLayoutDialog::WindowLayoutDialog(QWidget* parent)
    : DialogBase<QDialog>(tr("Manage Window Layouts"), parent),
      m_listWidget(new QListWidget(this)),
      m_renameButton(new QPushButton(tr("Rename"), this)),
      m_deleteButton(new QPushButton(tr("Delete"), this))
{
    SetHelpTopic(*this, HelpTopic::UiOverviewWindowLayouts);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_listWidget);
    auto* buttons = new QVBoxLayout;
    m_renameButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    buttons->addWidget(m_renameButton);
    buttons->addWidget(m_deleteButton);
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);

    connect(m_listWidget, &QListWidget::currentRowChanged, this, [this](int current) {
        // Without a current row the index is -1, for which the list returns no item, and both
        // buttons go off.
        const bool entry = m_listWidget->item(current) != nullptr;
        m_renameButton->setEnabled(entry);
        m_deleteButton->setEnabled(entry);
    });
    connect(m_renameButton, &QPushButton::clicked, this, [this] { Rename(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { Delete(); });
    Update();
}

WindowLayoutDialog::~WindowLayoutDialog() = default;

void WindowLayoutDialog::Update()
{
    // Read before clear, which loses it. The row number is kept, not the layout: after deleting
    // row 1 of three, the former row 2 is current, and after a rename the sorted list may have
    // another layout there.
    const int row = m_listWidget->currentRow();
    m_listWidget->clear();
    const QFileInfoList entries =
        QDir(GetWindowLayoutsDirectory()).entryInfoList({QStringLiteral("*") + kExtension}, QDir::NoFilter, QDir::Name);
    for (const QFileInfo& entry : entries) {
        auto* item = new QListWidgetItem(entry.baseName(), m_listWidget);
        // The resolved path is kept because the shown name lacks the folder and the extension, and
        // because a link then shows its target to GetCurrentFile.
        item->setData(Qt::UserRole, entry.canonicalFilePath());
    }
    m_listWidget->setCurrentRow(row >= 0 ? row : 0);
    // Beyond the last row nothing is current, which the row signal does not always tell.
    const bool entry = m_listWidget->currentItem() != nullptr;
    m_renameButton->setEnabled(entry);
    m_deleteButton->setEnabled(entry);
}

QString WindowLayoutDialog::GetCurrentFile(const QString& title)
{
    const QListWidgetItem* item = m_listWidget->currentItem();
    ASSERT(item);
    const QString path = item->data(Qt::UserRole).toString();
    // A link in the folder resolves elsewhere: its target is no file of ours to change.
    const QString folder = GetCanonicalLayoutsDirectory();
    // Both sides are resolved paths, so they can be compared as text. An entry that links to
    // /other/a.xml has the folder /other and is refused.
    if (path.isEmpty() || folder.isEmpty() || QFileInfo(path).absolutePath() != folder) {
        Warn(title, tr("The window layout \"%1\" is not a file in the layouts folder.").arg(item->text()));
        return QString();
    }
    return path;
}

void WindowLayoutDialog::Rename()
{
    ASSERT(m_listWidget->currentItem());
    const QString title = tr("Rename Window Layout");
    bool accepted = false;
    const QString name = QInputDialog::getText(this, title, tr("Name:"), QLineEdit::Normal,
                                               m_listWidget->currentItem()->text(), &accepted);
    // An empty name is treated like Cancel, without a message.
    if (!accepted || name.isEmpty()) {
        return;
    }
    const QString problem = CheckWindowLayoutName(name);
    if (!problem.isEmpty()) {
        Warn(title, problem);
        return;
    }
    const QString source = GetCurrentFile(title);
    if (source.isEmpty()) {
        return;
    }
    const QString target = QFileInfo(source).absolutePath() + QLatin1Char('/') + name + kExtension;
    // An unchanged name ends here; otherwise the next test would find the layout itself and report
    // its own name as taken.
    if (target == source) {
        return;
    }
    // exists() follows links and is false for one whose target is gone, so a link of that name is
    // asked for separately.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        Warn(title, tr("A window layout named \"%1\" already exists.").arg(name));
    } else if (QFile file(source); !file.rename(target)) {
        Warn(title, tr("The window layout could not be renamed: %1").arg(file.errorString()));
    }
    Update();
}

void WindowLayoutDialog::Delete()
{
    ASSERT(m_listWidget->currentItem());
    const QString title = tr("Delete Window Layout");
    const QString path = GetCurrentFile(title);
    if (path.isEmpty()) {
        return;
    }
    if (QFile file(path); !file.remove()) {
        Warn(title, tr("The window layout could not be deleted: %1").arg(file.errorString()));
    }
    // After a failure too: the file may have been removed by another program, and then the entry
    // goes as well.
    Update();
}

void WindowLayoutDialog::Warn(const QString& title, const QString& text)
{
    QMessageBox::warning(this, title, text);
}

}  // namespace mw::gui
