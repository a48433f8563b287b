#include "gui/panels/hauls/HaulCalculationDialog.h"

#include <atomic>
#include <typeinfo>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "date/DateTypes.h"
#include "domain/project/Project.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/PropertyManager.h"
#include "gui/services/Help.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/OptionComboBox.h"
#include "gui/widgets/ProgressDialog.h"
#include "haulcalc/HaulCalculator.h"

namespace mw::gui {

namespace {

QString LabelOf(const PropertyManager& manager, const char* property)
{
    const PropertyManager::PropertyData* data = manager.FindPropertyText(QString::fromLatin1(property));
    return (data ? data->text : QString::fromLatin1(property)) + QLatin1Char(':');
}

}  // namespace

HaulCalculationDialog::HaulCalculationDialog(QWidget* parent)
    : KernelDialogBase<QDialog>(tr("Calculate Hauls"), parent)
{
    SetHelpTopic(*this, HelpTopic::HowToRunHaulCalculation);
    const domain::Project& project = *GetProject();
    const PropertyManager& manager = PropertyManager::GetInstance();

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_stationResolutionEdit = new NumberEdit(this);
    m_stationResolutionEdit->setObjectName(QStringLiteral("stationResolution"));
    m_stationResolutionEdit->SetType(NumberEdit::NonNegativeQuantity, true);
    m_stationResolutionEdit->SetQuantity(project.stationResolution_u());
    form->addRow(LabelOf(manager, "stationResolution"), m_stationResolutionEdit);

    m_maximumHaulDistanceEdit = new NumberEdit(this);
    m_maximumHaulDistanceEdit->setObjectName(QStringLiteral("maximumHaulDistance"));
    // An empty maximum is an invalid quantity, which shows as an empty text.
    m_maximumHaulDistanceEdit->SetQuantity(project.maximumHaulDistance_u());
    form->addRow(LabelOf(manager, "maximumHaulDistance"), m_maximumHaulDistanceEdit);

    m_useScheduleBox = new QCheckBox(this);
    m_useScheduleBox->setObjectName(QStringLiteral("useSchedule"));
    m_useScheduleBox->setChecked(project.useSchedule());
    form->addRow(LabelOf(manager, "useSchedule"), m_useScheduleBox);

    m_timeResolutionBox = new OptionComboBox(manager.GetOptionStrings(typeid(date::Interval)), this);
    m_timeResolutionBox->setObjectName(QStringLiteral("timeResolution"));
    m_timeResolutionBox->SetCurrentValue(static_cast<int>(project.timeResolution()));
    m_timeResolutionBox->setEnabled(m_useScheduleBox->isChecked());
    form->addRow(LabelOf(manager, "timeResolution"), m_timeResolutionBox);
    connect(m_useScheduleBox, &QCheckBox::stateChanged, m_timeResolutionBox,
            [this] { m_timeResolutionBox->setEnabled(m_useScheduleBox->isChecked()); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Calculate"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &HaulCalculationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &HaulCalculationDialog::reject);
}

void HaulCalculationDialog::accept()
{
    // A failed or cancelled run is reported here and leaves the dialog open with its
    // transaction: Calculate tries again, Cancel rolls everything back.
    if (RunBehindBarrier([this] { Calculate(); })) {
        QDialog::accept();
    }
}

void HaulCalculationDialog::Calculate()
{
    domain::Project& project = *GetProject();
    project.useSchedule.Set(m_useScheduleBox->isChecked());
    project.maximumHaulDistance_u.Set(m_maximumHaulDistanceEdit->GetQuantity());
    project.stationResolution_u.Set(m_stationResolutionEdit->GetQuantity());
    project.timeResolution.Set(static_cast<date::Interval>(m_timeResolutionBox->GetCurrentValue()));

    // The calculator reads the settings when it is built, so they are written first. It
    // lives for this run alone: what a large model holds is given back when the run ends,
    // is cancelled or fails.
    int created = 0;
    {
        haulcalc::HaulCalculator calculator(project, *project.rootTask());
        ProgressDialog progress(tr("Calculating hauls..."), this);
        progress.RunTask([&calculator, &created](std::atomic<bool>& cancelled) {
            created = calculator.Calculate(cancelled).second;
        });
    }

    if (created != 0) {
        QMessageBox::information(this, tr("Results"),
                                 tr("%1 hauls were created.\n\nOpen mass haul view to see the results.").arg(created));
    } else {
        QMessageBox::warning(this, tr("Results"), tr("No hauls were created."));
    }
}

}  // namespace mw::gui
