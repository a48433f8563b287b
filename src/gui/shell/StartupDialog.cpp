#include "gui/shell/StartupDialog.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "gui/foundation/FileDialog.h"

namespace mw::gui {

StartupDialog::StartupDialog(const QStringList& recentFiles, QWidget* parent)
    : DialogBase<QDialog>(tr("Welcome to %1").arg(QStringLiteral("Marlowen")), parent)
{
    auto* layout = new QVBoxLayout(this);
    const struct {
        QString text;
        Choice choice;
    } buttons[] = {{tr("Create blank project"), CreateBlank},
                   {tr("Create project from template"), CreateFromTemplate},
                   {tr("Open existing project"), OpenExisting}};
    for (const auto& button : buttons) {
        auto* link = new QCommandLinkButton(button.text, this);
        connect(link, &QCommandLinkButton::clicked, this, [this, choice = button.choice] { Choose(choice); });
        layout->addWidget(link);
    }
    layout->addWidget(new QLabel(tr("Recent projects:"), this));
    m_recentFiles = new QListWidget(this);
    for (const QString& path : recentFiles) {
        const QFileInfo info(path);
        auto* item = new QListWidgetItem(NameOnlyIconProvider::GetInstance().icon(info), info.fileName(), m_recentFiles);
        // A file that was moved keeps its place in the list, so that the main window can
        // name it and take it off the recent files.
        item->setData(Qt::UserRole, path);
        item->setToolTip(MakeRecentFileToolTip(path));
    }
    connect(m_recentFiles, &QListWidget::itemClicked, this, [this] { Choose(OpenRecent); });
    layout->addWidget(m_recentFiles);
    auto* row = new QHBoxLayout;
    m_dontShowAgain = new QCheckBox(tr("Don't show this dialog on startup"), this);
    row->addWidget(m_dontShowAgain);
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    row->addWidget(buttonBox);
    layout->addLayout(row);
}

QString StartupDialog::MakeRecentFileToolTip(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return QDir::toNativeSeparators(canonical.isEmpty() ? path : canonical);
}

void StartupDialog::Choose(Choice choice)
{
    m_choice = choice;
    accept();
}

bool StartupDialog::GetDontShowAgain() const
{
    return m_dontShowAgain->isChecked();
}

QString StartupDialog::GetRecentFile() const
{
    const QList<QListWidgetItem*> selected = m_recentFiles->selectedItems();
    if (selected.isEmpty()) {
        return QString();
    }
    const QString listed = selected.front()->data(Qt::UserRole).toString();
    const QString canonical = QFileInfo(listed).canonicalFilePath();
    return canonical.isEmpty() ? listed : canonical;
}

}  // namespace mw::gui
