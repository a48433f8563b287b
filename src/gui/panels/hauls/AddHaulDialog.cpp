#include "gui/panels/hauls/AddHaulDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "domain/tasks/Task.h"

namespace mw::gui {

namespace {

QLabel* MakeNameLabel(const domain::Task* task, QWidget* parent)
{
    auto* label = new QLabel(task != nullptr ? QString::fromStdString(task->GetName()) : QString(), parent);
    // A name from the project is shown as it is, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

AddHaulDialog::AddHaulDialog(const domain::Task* source, const domain::Task* destination, QWidget* parent)
    : DialogBase<QDialog>(tr("New Haul"), parent), m_source(source), m_destination(destination)
{
    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Source"), MakeNameLabel(source, this));
    layout->addRow(tr("Destination"), MakeNameLabel(destination, this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

}  // namespace mw::gui
