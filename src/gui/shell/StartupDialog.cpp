#include "gui/shell/StartupDialog.h"

#include <QCheckBox>
#include <QCommandLinkButton>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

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
    const QFileIconProvider icons;
    for (const QString& path : recentFiles) {
        const QFileInfo info(path);
        auto* item = new QListWidgetItem(icons.icon(info), info.fileName(), m_recentFiles);
        item->setToolTip(info.canonicalFilePath());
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
    return selected.isEmpty() ? QString() : selected.front()->toolTip();
}

}  // namespace mw::gui
