#include "gui/panels/hauls/AddHaulDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

#include "domain/locations/Material.h"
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

bool HasMaterial(const domain::Task& task, bool (*test)(const domain::Material&))
{
    const domain::Material* material = task.GetMaterial();
    return material != nullptr && test(*material);
}

const domain::Task* FindSource(const ObjectSet& selection)
{
    for (const domain::Object* object : selection) {
        if (const auto* task = dynamic_cast<const domain::Task*>(object);
            task && HasMaterial(*task, &domain::CanBeHaulSource)) {
            return task;
        }
    }
    return nullptr;
}

const domain::Task* FindDestination(const ObjectSet& selection, const domain::Task* source)
{
    for (const domain::Object* object : selection) {
        if (const auto* task = dynamic_cast<const domain::Task*>(object);
            task && task != source && HasMaterial(*task, &domain::CanBeHaulDestination)) {
            return task;
        }
    }
    return nullptr;
}

}  // namespace

AddHaulDialog::AddHaulDialog(QWidget* parent) : AddHaulDialog(nullptr, nullptr, parent) {}

AddHaulDialog::AddHaulDialog(const ObjectSet& selection, QWidget* parent)
    : AddHaulDialog(FindSource(selection), FindDestination(selection, FindSource(selection)), parent)
{
}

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
