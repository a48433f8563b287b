/*
 * Gives dialogs and pages one common notice, whose widgets belong to the dialog or page as their
 * Qt parent.
 */
#include "gui/panels/StandInDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace mw::gui {

void AddStandInContent(QDialog& dialog)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(
        new QLabel(QCoreApplication::translate("mw::gui::StandInDialog", "This dialog is not available yet."), &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role, so a click emits rejected; without this connection the button
    // would do nothing.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

void AddStandInPageContent(QWidget& page)
{
    auto* layout = new QVBoxLayout(&page);
    const QString text = QCoreApplication::translate("mw::gui::StandInDialog", "This page comes later.");
    layout->addWidget(new QLabel(text, &page));
    // The stretch takes the spare height and keeps the line at the top.
    layout->addStretch();
}

}  // namespace mw::gui
