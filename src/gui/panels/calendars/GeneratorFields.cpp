/*
 * Builds the three rows that the dialogs share and carries values between them and a generator.
 * Connect sets up the way in and asks a callback for the generator at each edit; Show is the way
 * out. The fields hold whole days, first and last included, while the generator's end lies after
 * the last day, and the flag given to ToDate and ToQDate tells the two ends apart.
 */
#include "gui/panels/calendars/GeneratorFields.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>

#include "date/Generator.h"
#include "gui/foundation/ValueText.h"
#include "gui/widgets/DateTimeEdit.h"

namespace mw::gui {

GeneratorFields::GeneratorFields()
    : name(new QLineEdit), startDate(CreateDateEdit(nullptr)), finishDate(CreateDateEdit(nullptr))
{
    name->setObjectName(QStringLiteral("name"));
    startDate->setObjectName(QStringLiteral("startDate"));
    finishDate->setObjectName(QStringLiteral("finishDate"));
}

void GeneratorFields::AddRows(QFormLayout& form) const
{
    form.addRow(tr("Name:"), name);
    form.addRow(tr("Start date:"), startDate);
    form.addRow(tr("Finish date:"), finishDate);
}

// The lambdas copy the field pointer and both callbacks, so they do not refer to this object;
// destroying `context` ends the connections.
void GeneratorFields::Connect(QObject& context, std::function<date::Generator*()> generator,
                              std::function<void()> changed) const
{
    QObject::connect(name, &QLineEdit::editingFinished, &context, [field = name, generator, changed] {
        if (date::Generator* edited = generator()) {
            edited->SetName(field->text().toStdString());
            changed();
        }
    });
    QObject::connect(startDate, &DateTimeEdit::DateChanged, &context, [field = startDate, generator, changed] {
        if (date::Generator* edited = generator()) {
            edited->SetBegin(ToDate(field->GetDate(), false));
            changed();
        }
    });
    QObject::connect(finishDate, &DateTimeEdit::DateChanged, &context, [field = finishDate, generator, changed] {
        if (date::Generator* edited = generator()) {
            // For a finish date of the 10th, the end is the start of the 11th; Show turns that
            // back into the 10th.
            edited->SetEnd(ToDate(field->GetDate(), true));
            changed();
        }
    });
}

void GeneratorFields::DisconnectChildren(QDialog& dialog)
{
    // The search is recursive, so fields nested in group boxes are covered. Only connections
    // received by the dialog go, including lambdas that have it as context.
    for (QObject* child : dialog.findChildren<QObject*>()) {
        child->disconnect(&dialog);
    }
}

void GeneratorFields::AddButtons(QDialog& dialog, QBoxLayout& layout)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout.addWidget(buttons);
}

void GeneratorFields::Show(const date::Generator& generator) const
{
    // The name needs no blocker, since setText does not emit editingFinished.
    const QSignalBlocker blockStart(startDate);
    const QSignalBlocker blockFinish(finishDate);
    name->setText(QString::fromStdString(generator.GetName()));
    startDate->SetDate(ToQDate(generator.GetBegin(), false));
    finishDate->SetDate(ToQDate(generator.GetEnd(), true));
}

}  // namespace mw::gui
