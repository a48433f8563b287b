/*
 * Collects the data of a new haul and creates it on OK. The choices form a chain: the source task
 * decides the materials, the material decides the destination tasks, and material and destination
 * together decide the refined types. Each handler refills the next set, updates the box that
 * filters by it and calls the next handler. Update runs later, through ScheduleUpdate, to find the
 * distance, collect messages and enable OK. m_chaining stops handlers from running twice,
 * m_amountTyped protects typed amounts, and m_judged tells accept whether the choices have been
 * checked since they changed.
 */
#include "gui/panels/hauls/AddHaulDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "date/Date.h"
#include "domain/locations/Haul.h"
#include "domain/locations/HaulChecker.h"
#include "domain/locations/Location.h"
#include "domain/locations/Material.h"
#include "domain/project/Project.h"
#include "domain/tasks/Task.h"
#include "gui/foundation/ClassIdTranslator.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/HaulStatusTranslator.h"
#include "gui/foundation/Transaction.h"
#include "gui/foundation/ValueText.h"
#include "gui/services/Help.h"
#include "gui/widgets/CoordinateSpanDialog.h"
#include "gui/widgets/DateTimeEdit.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/ObjectComboBox.h"
#include "haulcalc/RouterCache.h"
#include "utils/Exception.h"
#include "utils/Numeric.h"
#include "utils/ScopedValueRollback.h"

namespace mw::gui {

namespace {

// Differences within this are treated as rounding, so an amount that went through a coefficient
// and back raises no warning about a limit it just meets.
constexpr double kTolerance = 1e-9;

// A task without a material fails every test, so such tasks are never offered or preset as an end
// of a haul.
bool HasMaterial(const domain::Task& task, bool (*test)(const domain::Material&))
{
    const domain::Material* material = task.GetMaterial();
    return material != nullptr && test(*material);
}

// Accepts null, which counts as no facility, so callers can pass a task's material unchecked.
bool IsFacility(const domain::Material* material)
{
    return material != nullptr && material->GetMassUsage() == domain::MassUsage::Facility;
}

bool IsZero(double value)
{
    return utils::AreEqual(value, 0.0, kTolerance, kTolerance);
}

/// Greater than `limit` beyond the tolerance.
bool Exceeds(double value, double limit)
{
    return value > limit && !utils::AreEqual(value, limit, kTolerance, kTolerance);
}

// Returns the first match in the selection's own iteration order, or null when no selected task
// has a material that can be hauled from.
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

// The source is left out because a task's material may pass both tests, and the task would then be
// proposed as a haul into itself.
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

/// The first task, on the destination's location when it has one and else anywhere, whose
/// material may be hauled straight into the destination's.
const domain::Task* FindSourceFor(const domain::Task& destination)
{
    // Without a material at the destination nothing can be judged suitable, so no source is
    // proposed.
    const domain::Material* wanted = destination.GetMaterial();
    if (wanted == nullptr) {
        return nullptr;
    }
    const std::vector<domain::Task*> tasks = destination.GetProject().GetTasks(true);
    const auto suits = [wanted](const domain::Task& task) {
        const domain::Material* material = task.GetMaterial();
        return material != nullptr && domain::IsSuitable(*material, *wanted, false);
    };
    if (const domain::Location* location = destination.location()) {
        for (const domain::Task* task : tasks) {
            if (task->location() == location && suits(*task)) {
                return task;
            }
        }
    }
    for (const domain::Task* task : tasks) {
        if (suits(*task)) {
            return task;
        }
    }
    return nullptr;
}

/// Available to receive: quantity less hauled, never below 0; none for a facility that
/// has no quantity of its own.
std::optional<double> GetAvailableAmount(const domain::Task& task)
{
    // A missing quantity counts as 0. A quantity of 100 with 120 hauled gives 0, not -20. The
    // empty result for a facility without a quantity means no limit, which callers must keep apart
    // from 0.
    const double quantity = task.GetQuantity().value_or(0.0);
    if (IsFacility(task.GetMaterial()) && IsZero(quantity)) {
        return std::nullopt;
    }
    const double available = quantity - task.GetHauledQuantity().value_or(0.0);
    return available > 0 ? available : 0.0;
}

/// Quantity less hauled, never below 0.
double GetUnhauledAmount(const domain::Task& task)
{
    // Unlike GetAvailableAmount this has no case without a limit: a facility without a quantity
    // gives 0 here, so callers test for a facility first.
    const double unhauled = task.GetQuantity().value_or(0.0) - task.GetHauledQuantity().value_or(0.0);
    return unhauled > 0 ? unhauled : 0.0;
}

/// The coefficient by which an amount of `source` becomes an amount of `destination`.
double GetCoefficient(const domain::Material& source, const domain::Material& destination)
{
    return source.GetCoeffTo(destination);
}

// An empty amount is shown as a dash without a unit, which keeps "has no such figure" apart from a
// real 0.
QString AmountText(const std::optional<double>& amount, const domain::Material* material)
{
    if (!amount) {
        return QStringLiteral("-");
    }
    const QString unit = material != nullptr ? QString::fromStdString(material->unit()) : QString();
    return ToString(*amount, QLocale(), -1, false) + QLatin1Char(' ') + unit;
}

QLabel* MakeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Names and units come from the project and are shown as they are, never as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

/// An amount the dialog writes: twelve significant digits, so that a conversion shows 3
/// rather than 2.9999999999999996, and the amount stays well within every tolerance.
double TidyAmount(double value)
{
    return QString::number(value, 'g', 12).toDouble();
}

/// The value of a station or amount editor; 0 when it does not read as a number.
double ValueOrZero(const NumberEdit& edit)
{
    return edit.GetValue().value_or(0.0);
}

// Null both for a box without a current object and for an object of another type.
template <class T>
T* CurrentAs(const ObjectComboBox& box)
{
    return dynamic_cast<T*>(box.GetCurrentObject());
}

// Acts only when nothing is chosen, so a selection that survived the rebuild is not replaced; an
// empty list leaves the box without a choice.
void SelectFirst(ObjectComboBox& box)
{
    if (box.count() > 0 && box.GetCurrentObject() == nullptr) {
        box.setCurrentIndex(0);
    }
}

/// After the box's list was rebuilt: what was chosen before stays chosen where the list
/// still holds it, else the first item; true when it stayed.
bool KeepOrSelectFirst(ObjectComboBox& box, const domain::Object* chosen)
{
    // The box is asked again after the selection is set, because the chosen object may have
    // dropped out of the rebuilt list.
    if (chosen != nullptr) {
        box.SetCurrentObject(chosen);
        if (box.GetCurrentObject() == chosen) {
            return true;
        }
    }
    SelectFirst(box);
    return false;
}

}  // namespace

AddHaulDialog::AddHaulDialog(QWidget* parent) : AddHaulDialog(nullptr, nullptr, parent) {}

// FindSource is also evaluated for the second argument, since the destination must differ from the
// source. Either result may be null, and Preset deals with that.
AddHaulDialog::AddHaulDialog(const ObjectSet& selection, QWidget* parent)
    : AddHaulDialog(FindSource(selection), FindDestination(selection, FindSource(selection)), parent)
{
}

// The widgets must exist before OnSourceTaskChanged fills the dependent boxes for the first time,
// and Preset then works on lists that are already consistent.
AddHaulDialog::AddHaulDialog(const domain::Task* source, const domain::Task* destination, QWidget* parent)
    : DialogBase<QDialog>(tr("New Haul"), parent)
{
    domain::Project* project = GetProject();
    ASSERT(project);
    m_routerCache = std::make_unique<haulcalc::RouterCache>(*project, true, true, date::Interval::Second);
    m_haulChecker = std::make_unique<domain::HaulChecker>(*project);
    SetHelpTopic(*this, HelpTopic::HowToAddManualHauls);
    MakeWidgets();
    OnSourceTaskChanged();
    Preset(source, destination);
}

AddHaulDialog::~AddHaulDialog() = default;

void AddHaulDialog::MakeWidgets()
{
    const auto isSource = [](const domain::Object& object) {
        const auto* task = dynamic_cast<const domain::Task*>(&object);
        return task != nullptr && HasMaterial(*task, &domain::CanBeHaulSource);
    };
    // The filter refers to the member set instead of copying it. A handler can therefore refill
    // the set and call UpdateItems, and the box lists the new contents.
    const auto isIn = [](const MaterialSet& set) {
        return [&set](const domain::Object& object) {
            return set.count(dynamic_cast<const domain::Material*>(&object)) > 0;
        };
    };
    const ClassIdType task = domain::Task::GetStaticClassId();
    const ClassIdType material = domain::Material::GetStaticClassId();
    m_sourceTaskBox = new ObjectComboBox({task}, 0, isSource, this);
    m_materialBox = new ObjectComboBox({material}, 0, isIn(m_sourceMaterials), this);
    // Tasks are offered by their material: the candidate's material must be in the set that
    // OnMaterialChanged filled from the hauled material's destinations.
    m_destinationTaskBox = new ObjectComboBox(
        {task}, 0,
        [this](const domain::Object& object) {
            const auto* candidate = dynamic_cast<const domain::Task*>(&object);
            return candidate != nullptr && m_destinationMaterials.count(candidate->GetMaterial()) > 0;
        },
        this);
    m_refinedBox = new ObjectComboBox({material}, 0, isIn(m_refinedMaterials), this);

    // For the six station editors a change only needs a new check. The two amount editors are made
    // without this helper because they must also convert into each other.
    const auto makeEdit = [this] {
        NumberEdit* edit = MakeDoubleEditor(this);
        connect(edit->lineEdit(), &QLineEdit::textChanged, this, [this] { ScheduleUpdate(); });
        return edit;
    };
    m_sourceAmountEdit = MakeDoubleEditor(this);
    m_destinationAmountEdit = MakeDoubleEditor(this);
    // Every digit of an amount: the proposed amount is what is left to haul, and a
    // rounded one would haul more than that or leave a sliver behind.
    m_sourceAmountEdit->SetDecimals(QLocale::FloatingPointShortest);
    m_destinationAmountEdit->SetDecimals(QLocale::FloatingPointShortest);
    m_sourceStartEdit = makeEdit();
    m_sourceCenterEdit = makeEdit();
    m_sourceEndEdit = makeEdit();
    m_destinationStartEdit = makeEdit();
    m_destinationCenterEdit = makeEdit();
    m_destinationEndEdit = makeEdit();
    for (QLabel** label : {&m_sourceTotalLabel, &m_sourceHauledLabel, &m_sourceAvailableLabel,
                           &m_destinationTotalLabel, &m_destinationHauledLabel, &m_destinationAvailableLabel,
                           &m_sourceUnitLabel, &m_destinationUnitLabel, &m_destinationMaterialLabel,
                           &m_distanceLabel}) {
        *label = MakeLabel(this);
    }
    m_startTimeEdit = new DateTimeEdit(this);
    m_finishTimeEdit = new DateTimeEdit(this);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Until the first Update has judged the haul.
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    // Stays empty here; Update fills it with one row for each message and empties it on the next
    // run.
    m_messageLayout = new QFormLayout;

    auto* sourceBox = new QGroupBox(tr("Source"), this);
    auto* sourceForm = new QFormLayout(sourceBox);
    sourceForm->addRow(tr("Task:"), m_sourceTaskBox);
    sourceForm->addRow(tr("Material:"), m_materialBox);
    sourceForm->addRow(tr("Total amount:"), m_sourceTotalLabel);
    sourceForm->addRow(tr("Hauled amount:"), m_sourceHauledLabel);
    sourceForm->addRow(tr("Available amount:"), m_sourceAvailableLabel);
    sourceForm->addRow(tr("Amount:"), m_sourceAmountEdit);
    sourceForm->addRow(tr("Unit:"), m_sourceUnitLabel);
    sourceForm->addRow(tr("Start station:"), m_sourceStartEdit);
    sourceForm->addRow(tr("Center station:"), m_sourceCenterEdit);
    sourceForm->addRow(tr("End station:"), m_sourceEndEdit);

    auto* destinationBox = new QGroupBox(tr("Destination"), this);
    auto* destinationForm = new QFormLayout(destinationBox);
    destinationForm->addRow(tr("Task:"), m_destinationTaskBox);
    auto* materialRow = new QHBoxLayout;
    auto* materialIcon = new QLabel(this);
    materialIcon->setPixmap(GetClassIcon(domain::Material::GetStaticClassId(), true).pixmap(16, 16));
    materialRow->addWidget(materialIcon);
    materialRow->addWidget(m_destinationMaterialLabel);
    materialRow->addStretch();
    destinationForm->addRow(tr("Material:"), materialRow);
    destinationForm->addRow(tr("Total amount:"), m_destinationTotalLabel);
    destinationForm->addRow(tr("Hauled amount:"), m_destinationHauledLabel);
    destinationForm->addRow(tr("Available amount:"), m_destinationAvailableLabel);
    destinationForm->addRow(tr("Amount:"), m_destinationAmountEdit);
    destinationForm->addRow(tr("Unit:"), m_destinationUnitLabel);
    destinationForm->addRow(tr("Refined type:"), m_refinedBox);
    destinationForm->addRow(tr("Start station:"), m_destinationStartEdit);
    destinationForm->addRow(tr("Center station:"), m_destinationCenterEdit);
    destinationForm->addRow(tr("End station:"), m_destinationEndEdit);

    auto* endsRow = new QHBoxLayout;
    endsRow->addWidget(sourceBox);
    endsRow->addWidget(destinationBox);
    auto* timeForm = new QFormLayout;
    timeForm->addRow(tr("Start time:"), m_startTimeEdit);
    timeForm->addRow(tr("Finish time:"), m_finishTimeEdit);
    auto* distanceForm = new QFormLayout;
    distanceForm->addRow(tr("Distance:"), m_distanceLabel);
    auto* timeRow = new QHBoxLayout;
    timeRow->addLayout(timeForm);
    timeRow->addLayout(distanceForm);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(endsRow);
    layout->addLayout(timeRow);
    layout->addLayout(m_messageLayout);
    layout->addWidget(m_buttonBox);

    // The boxes are wired in the order of the chain. No other box depends on the refined type, so
    // its box gets no change handler, only the treatment of typed text.
    FollowChoices(m_sourceTaskBox, &AddHaulDialog::OnSourceTaskChanged);
    FollowChoices(m_materialBox, &AddHaulDialog::OnMaterialChanged);
    FollowChoices(m_destinationTaskBox, &AddHaulDialog::OnDestinationTaskChanged);
    FollowChoices(m_refinedBox, nullptr);
    // textEdited is sent for the user's typing but not for text set by code, so proposed and
    // converted amounts do not set the flag. Once set, it stays set for the life of the dialog.
    for (NumberEdit* edit : {m_sourceAmountEdit, m_destinationAmountEdit}) {
        connect(edit->lineEdit(), &QLineEdit::textEdited, this, [this] { m_amountTyped = true; });
    }
    // textChanged also covers amounts set by code. The conversion runs first, so the scheduled
    // check sees both ends in agreement.
    connect(m_sourceAmountEdit->lineEdit(), &QLineEdit::textChanged, this, [this] {
        OnSourceAmountEdited();
        ScheduleUpdate();
    });
    connect(m_destinationAmountEdit->lineEdit(), &QLineEdit::textChanged, this, [this] {
        OnDestinationAmountEdited();
        ScheduleUpdate();
    });
    connect(m_startTimeEdit, &DateTimeEdit::DateChanged, this, [this] { ScheduleUpdate(); });
    connect(m_finishTimeEdit, &DateTimeEdit::DateChanged, this, [this] { ScheduleUpdate(); });
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &AddHaulDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &AddHaulDialog::reject);
}

// Connects a box to its handler, guarded by m_chaining. A handler changes the boxes after it and
// calls their handlers directly; without the guard their selection signals would run the same
// steps again.
void AddHaulDialog::FollowChoices(ObjectComboBox* box, void (AddHaulDialog::*changed)())
{
    if (changed != nullptr) {
        connect(box, &ObjectComboBox::SelectionChanged, this, [this, changed] {
            if (!m_chaining) {
                // Rolled back when the scope is left, also by an exception, so a failing handler
                // does not leave the boxes deaf to later choices.
                const utils::ScopedValueRollback chaining(m_chaining, true);
                (this->*changed)();
            }
        });
    }
    // A name left by any way (Tab without the completion list, a click elsewhere) is the
    // choice of its item or refused; an emptied box shows its item again, whose figures it has.
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, [box] {
        if (box->currentText().isEmpty() && box->currentIndex() >= 0) {
            box->setEditText(box->itemText(box->currentIndex()));
        }
        box->TakeOrRefuseTypedText();
    });
}

// Compares the text of each box with its current item, an empty text standing for no item. At the
// first difference the text is taken or refused and the result is false, even if the name was
// accepted. The user thus sees the outcome and what it changed before pressing OK again.
bool AddHaulDialog::TakeTypedNames()
{
    for (ObjectComboBox* box : {m_sourceTaskBox, m_materialBox, m_destinationTaskBox, m_refinedBox}) {
        const int current = box->currentIndex();
        if (box->currentText() != (current >= 0 ? box->itemText(current) : QString())) {
            box->TakeOrRefuseTypedText();
            return false;
        }
    }
    return true;
}

// Selects the given ends in the order of the chain, because each list depends on the choice before
// it. An early return keeps what the previous steps, or the constructor's first pass, have
// selected.
void AddHaulDialog::Preset(const domain::Task* source, const domain::Task* destination)
{
    // Each step below runs its handler itself.
    const utils::ScopedValueRollback chaining(m_chaining, true);
    // With only a destination given, a suitable source is looked up so that both ends can be
    // shown.
    if (source == nullptr && destination != nullptr) {
        source = FindSourceFor(*destination);
    }
    if (source == nullptr) {
        return;
    }
    m_sourceTaskBox->SetCurrentObject(source);
    OnSourceTaskChanged();
    if (destination == nullptr) {
        return;
    }
    const domain::Material* sourceMaterial = source->GetMaterial();
    const domain::Material* destinationMaterial = destination->GetMaterial();
    // A facility does not haul its own material but one of its outputs, so the first output that
    // suits the destination's material is chosen. For other sources OnSourceTaskChanged has
    // already dealt with the material.
    if (IsFacility(sourceMaterial)) {
        const domain::Material* output = nullptr;
        for (const domain::Material* candidate : domain::GetFacilityOutputs(*sourceMaterial)) {
            if (destinationMaterial != nullptr && domain::IsSuitable(*candidate, *destinationMaterial, false)) {
                output = candidate;
                break;
            }
        }
        // No output fits, so the wanted destination is not selected and the choices already shown
        // remain.
        if (output == nullptr) {
            return;
        }
        m_materialBox->SetCurrentObject(output);
        OnMaterialChanged();
    }
    // Possible only now: the destination box filters by the chosen material, and the wanted task
    // may have been absent from its list before.
    m_destinationTaskBox->SetCurrentObject(destination);
    OnDestinationTaskChanged();
    SetDefaultAmount();
}

domain::Task* AddHaulDialog::GetSource() const
{
    return CurrentAs<domain::Task>(*m_sourceTaskBox);
}

domain::Task* AddHaulDialog::GetDestination() const
{
    return CurrentAs<domain::Task>(*m_destinationTaskBox);
}

domain::Material* AddHaulDialog::GetMaterial() const
{
    return CurrentAs<domain::Material>(*m_materialBox);
}

domain::Material* AddHaulDialog::GetRefined() const
{
    return CurrentAs<domain::Material>(*m_refinedBox);
}

// The order is start, center, end, the same as for the destination.
std::array<NumberEdit*, 3> AddHaulDialog::GetSourceStationEdits() const
{
    return {m_sourceStartEdit, m_sourceCenterEdit, m_sourceEndEdit};
}

std::array<NumberEdit*, 3> AddHaulDialog::GetDestinationStationEdits() const
{
    return {m_destinationStartEdit, m_destinationCenterEdit, m_destinationEndEdit};
}

// The order is total, hauled, available, the same as for the destination.
std::array<QLabel*, 3> AddHaulDialog::GetSourceAmountLabels() const
{
    return {m_sourceTotalLabel, m_sourceHauledLabel, m_sourceAvailableLabel};
}

std::array<QLabel*, 3> AddHaulDialog::GetDestinationAmountLabels() const
{
    return {m_destinationTotalLabel, m_destinationHauledLabel, m_destinationAvailableLabel};
}

// Rebuilds the list of materials that can be hauled from the task, refreshes the figures of the
// source and passes on to OnMaterialChanged. The previous material stays chosen if the new source
// offers it too.
void AddHaulDialog::OnSourceTaskChanged()
{
    const domain::Task* source = GetSource();
    const domain::Material* chosen = GetMaterial();
    m_sourceMaterials.clear();
    const domain::Material* material = source != nullptr ? source->GetMaterial() : nullptr;
    // A cut offers its own material and a facility its outputs. With any other mass usage, or
    // without a material, the set stays empty and so does the material box.
    if (material != nullptr && material->GetMassUsage() == domain::MassUsage::Cut) {
        m_sourceMaterials.insert(material);
    } else if (IsFacility(material)) {
        for (const domain::Material* output : domain::GetFacilityOutputs(*material)) {
            m_sourceMaterials.insert(output);
        }
    }
    m_materialBox->setEnabled(source != nullptr);
    // Without a source the editors and labels keep their last contents.
    if (source != nullptr) {
        // A task without a station shows 0, so the editors start with a number that can be checked
        // and corrected.
        m_sourceStartEdit->SetValue(source->GetStartStation().value_or(0.0));
        m_sourceCenterEdit->SetValue(source->GetCenterOfMass().value_or(0.0));
        m_sourceEndEdit->SetValue(source->GetEndStation().value_or(0.0));
        const bool facility = IsFacility(material);
        // A facility as source shows a dash for all three amounts, since its own quantity does not
        // limit what its outputs supply. For other tasks a missing figure is shown as 0.
        const auto amount = [facility](const std::optional<double>& value) {
            return facility ? std::nullopt : std::optional<double>(value.value_or(0.0));
        };
        m_sourceTotalLabel->setText(AmountText(amount(source->GetQuantity()), material));
        m_sourceHauledLabel->setText(AmountText(amount(source->GetHauledQuantity()), material));
        m_sourceAvailableLabel->setText(AmountText(amount(source->GetUnhauledQuantity()), material));
        SetDefaultAmount();
    }
    m_materialBox->UpdateItems();
    // The set has to be refilled before UpdateItems and the old choice restored after it, as the
    // box filters by the set's current contents.
    KeepOrSelectFirst(*m_materialBox, chosen);
    // Called directly because the box's own signal is ignored during a chain, and because the
    // amounts and destinations must be refreshed even if the material stayed the same.
    OnMaterialChanged();
}

// Takes the hauled material down the chain: it decides the source unit, which source editors are
// open and which destination tasks are listed.
void AddHaulDialog::OnMaterialChanged()
{
    const domain::Material* material = GetMaterial();
    const bool set = material != nullptr;
    for (QWidget* widget : std::initializer_list<QWidget*>{m_sourceAmountEdit, m_sourceStartEdit, m_sourceCenterEdit,
                                                           m_sourceEndEdit, m_sourceUnitLabel}) {
        widget->setEnabled(set);
    }
    if (set) {
        m_sourceUnitLabel->setText(QString::fromStdString(material->unit()));
    }
    // Cleared even when no material is chosen, so that the destination box then offers no task.
    m_destinationMaterials.clear();
    if (set) {
        for (const auto& entry : material->destinations()) {
            m_destinationMaterials.insert(entry.first);
        }
    }
    // Read before UpdateItems, which may drop the task from the list and with it the box's current
    // object.
    const domain::Task* chosen = GetDestination();
    m_destinationTaskBox->UpdateItems();
    // A destination that still takes the material keeps its stations; only what follows
    // the material is shown again.
    if (KeepOrSelectFirst(*m_destinationTaskBox, chosen)) {
        UpdateRefinedMaterials();
        SetDefaultAmount();
    } else {
        OnDestinationTaskChanged();
    }
    m_destinationTaskBox->setEnabled(set);
}

// Refreshes everything that belongs to the destination task. The station editors are overwritten
// with the task's own stations, which is why OnMaterialChanged avoids this handler when the
// destination stayed.
void AddHaulDialog::OnDestinationTaskChanged()
{
    const domain::Task* destination = GetDestination();
    const bool set = destination != nullptr;
    for (QWidget* widget : std::initializer_list<QWidget*>{
             m_destinationAmountEdit, m_destinationStartEdit, m_destinationCenterEdit, m_destinationEndEdit,
             m_destinationUnitLabel, m_refinedBox, m_destinationMaterialLabel}) {
        widget->setEnabled(set);
    }
    const domain::Material* material = set ? destination->GetMaterial() : nullptr;
    if (set) {
        m_destinationStartEdit->SetValue(destination->GetStartStation().value_or(0.0));
        m_destinationCenterEdit->SetValue(destination->GetCenterOfMass().value_or(0.0));
        m_destinationEndEdit->SetValue(destination->GetEndStation().value_or(0.0));
        m_destinationMaterialLabel->setText(material != nullptr ? QString::fromStdString(material->GetName())
                                                                : QString());
        m_destinationUnitLabel->setText(material != nullptr ? QString::fromStdString(material->unit()) : QString());
        const double quantity = destination->GetQuantity().value_or(0.0);
        const double hauled = destination->GetHauledQuantity().value_or(0.0);
        // A facility without a quantity of its own takes any amount, so total and available show a
        // dash. Its hauled amount is still a real figure and is shown as a number.
        const bool empty = IsFacility(material) && IsZero(quantity);
        m_destinationTotalLabel->setText(AmountText(empty ? std::nullopt : std::optional<double>(quantity), material));
        m_destinationHauledLabel->setText(AmountText(hauled, material));
        m_destinationAvailableLabel->setText(AmountText(GetAvailableAmount(*destination), material));
    }
    // Comes after the destination is settled, since the refined types depend on both the hauled
    // material and the receiving facility.
    UpdateRefinedMaterials();
    SetDefaultAmount();
}

// Called from both the material and the destination handler, as a change of either can alter the
// list. A refined type that is still offered stays chosen.
void AddHaulDialog::UpdateRefinedMaterials()
{
    const domain::Task* destination = GetDestination();
    const domain::Material* chosen = GetRefined();
    FillRefinedMaterials();
    m_refinedBox->UpdateItems();
    KeepOrSelectFirst(*m_refinedBox, chosen);
    // Marks the last check as outdated. The scheduled Update may not have run when OK is pressed,
    // and accept then checks the choices itself.
    m_judged = false;
    ScheduleUpdate();
    m_refinedBox->setEnabled(destination != nullptr && IsFacility(destination->GetMaterial()));
}

void AddHaulDialog::FillRefinedMaterials()
{
    m_refinedMaterials.clear();
    const domain::Material* source = GetMaterial();
    const domain::Task* destination = GetDestination();
    const domain::Material* facility = destination != nullptr ? destination->GetMaterial() : nullptr;
    // Only a facility refines. For any other destination the set stays empty, GetRefined gives
    // null and the haul is created without a refined type.
    if (source == nullptr || !IsFacility(facility)) {
        return;
    }
    for (const auto& entry : facility->GetRefinings(*source)) {
        m_refinedMaterials.insert(entry.first);
    }
}

// Proposes the largest amount that neither end objects to, in the source's unit. With 100 left at
// the source, 60 available at the destination and a coefficient of 1.2, the destination can take
// 60 / 1.2 = 50, so 50 is proposed and shown there as 60.
void AddHaulDialog::SetDefaultAmount()
{
    const domain::Task* source = GetSource();
    if (source == nullptr) {
        return;
    }
    // An amount the user typed stays; the other end's amount follows it.
    if (m_amountTyped) {
        // The conversion starts from the source amount, so after a change of material the
        // destination amount is recomputed even if it was the one typed.
        OnSourceAmountEdited();
        return;
    }
    const domain::Task* destination = GetDestination();
    const domain::Material* sourceMaterial = source->GetMaterial();
    const bool facility = IsFacility(sourceMaterial);
    const double unhauled = GetUnhauledAmount(*source);
    // What the destination can still take, in the source's unit; none without a coefficient.
    bool receives = false;
    double receivable = 0.0;
    if (destination != nullptr) {
        const domain::Material* destinationMaterial = destination->GetMaterial();
        // The task's own material, not the one chosen to haul: a facility's own material
        // is seldom any fill's source, so it proposes nothing.
        const double coefficient = sourceMaterial != nullptr && destinationMaterial != nullptr
                                       ? GetCoefficient(*sourceMaterial, *destinationMaterial)
                                       : 0.0;
        // Empty for a facility without a limit. receives then stays false and the whole unhauled
        // amount of the source is proposed.
        const std::optional<double> available = GetAvailableAmount(*destination);
        // The test for zero also protects the division below.
        if (available && !IsZero(coefficient)) {
            receives = true;
            receivable = *available / coefficient;
        }
    }
    // A normal source is limited by what it has left and, where known, by what the destination
    // takes. A facility as source has no stock to limit it, so it proposes what the destination
    // takes, or 0 when that is unknown.
    double amount = 0.0;
    if (!facility) {
        amount = receives && receivable < unhauled ? receivable : unhauled;
    } else if (receives) {
        amount = receivable;
    }
    m_sourceAmountEdit->SetValue(TidyAmount(amount));
    // SetValue reports only when the text changes. If the proposed amount is the same as before
    // but the material or destination is new, this call is what updates the other end.
    OnSourceAmountEdited();
}

// Converts the source amount into the destination's unit: 50 with a coefficient of 1.2 gives 60.
// With a choice missing or text that is no number, the destination amount stays as it is.
void AddHaulDialog::OnSourceAmountEdited()
{
    const domain::Material* material = GetMaterial();
    const domain::Task* destination = GetDestination();
    const std::optional<double> amount = m_sourceAmountEdit->GetValue();
    if (material == nullptr || destination == nullptr || destination->GetMaterial() == nullptr || !amount) {
        return;
    }
    // The other editor is written without reporting, so the write does not convert back.
    const QSignalBlocker blocker(m_destinationAmountEdit->lineEdit());
    m_destinationAmountEdit->SetValue(TidyAmount(*amount * GetCoefficient(*material, *destination->GetMaterial())));
}

// The reverse of OnSourceAmountEdited: it divides by the coefficient, so 60 with 1.2 gives 50.
void AddHaulDialog::OnDestinationAmountEdited()
{
    const domain::Material* material = GetMaterial();
    const domain::Task* destination = GetDestination();
    const std::optional<double> amount = m_destinationAmountEdit->GetValue();
    if (material == nullptr || destination == nullptr || destination->GetMaterial() == nullptr || !amount) {
        return;
    }
    const double coefficient = GetCoefficient(*material, *destination->GetMaterial());
    // Without a coefficient no source amount gives this one; the source amount stays.
    if (IsZero(coefficient)) {
        return;
    }
    // Blocks only the source editor's line edit. The check is not lost, because the destination
    // editor's own connection schedules it after this handler.
    const QSignalBlocker blocker(m_sourceAmountEdit->lineEdit());
    m_sourceAmountEdit->SetValue(TidyAmount(*amount / coefficient));
}

// Searches between the center stations of both ends, at the entered start time. The result is
// empty when a choice or the location of a task is missing. Both Update, through UpdateDistance,
// and accept use it, so the distance shown and the distance stored come from the same search.
std::optional<haulcalc::RouteResult> AddHaulDialog::FindRoute()
{
    const domain::Task* source = GetSource();
    const domain::Task* destination = GetDestination();
    const domain::Material* material = GetMaterial();
    if (source == nullptr || destination == nullptr || material == nullptr) {
        return std::nullopt;
    }
    const domain::Location* from = source->location();
    const domain::Location* to = destination->location();
    if (from == nullptr || to == nullptr) {
        return std::nullopt;
    }
    // The center stations come from the editors, not from the tasks, so a corrected station
    // changes the route; one that is no number counts as 0 here and is reported by
    // ValidateStations.
    return m_routerCache->FindRoute(*from, ValueOrZero(*m_sourceCenterEdit), *to, ValueOrZero(*m_destinationCenterEdit),
                                    m_startTimeEdit->GetDateTime(), source, destination, material);
}

// The old distance is dropped first. If no route is found, the label stays empty and the haul
// checker receives no distance instead of an outdated one.
void AddHaulDialog::UpdateDistance()
{
    m_distance.reset();
    m_distanceLabel->clear();
    const std::optional<haulcalc::RouteResult> route = FindRoute();
    if (!route) {
        return;
    }
    m_distance = route->distance;
    const domain::Project* project = GetProject();
    const QString unit = project != nullptr ? QString::fromStdString(project->lengthUnit()) : QString();
    m_distanceLabel->setText(ToString(route->distance, QLocale(), -1, false) + QLatin1Char(' ') + unit);
}

// An unusable amount or station is an error and blocks OK. Hauling more than the source has left
// is only a warning, so the user may go on.
void AddHaulDialog::ValidateSourceAmount()
{
    const std::optional<double> amount = m_sourceAmountEdit->GetValue();
    // Text that reads as no amount is named as such, not as an amount that is not positive.
    if (const QString refusal = m_sourceAmountEdit->MakeRefusalText(); !refusal.isEmpty()) {
        AddMessage(refusal, true);
    } else if (utils::IsLessOrEqual(amount.value_or(0.0), 0.0)) {
        AddMessage(tr("Amount must be positive"), true);
    }
    ValidateStations(*m_sourceStartEdit, *m_sourceCenterEdit, *m_sourceEndEdit);
    const domain::Task* source = GetSource();
    // A facility as source is exempt, since its own quantity says nothing about the amount of its
    // outputs.
    if (source != nullptr && amount && !IsFacility(source->GetMaterial()) &&
        Exceeds(*amount, GetUnhauledAmount(*source))) {
        AddMessage(tr("Hauled source amount will exceed total amount"), false);
    }
}

// Mirrors ValidateSourceAmount, but the limit comes from GetAvailableAmount, which is empty for a
// facility without a quantity; such a destination never gets the warning.
void AddHaulDialog::ValidateDestinationAmount()
{
    const std::optional<double> amount = m_destinationAmountEdit->GetValue();
    // Text that reads as no amount is named as such, not as an amount that is not positive.
    if (const QString refusal = m_destinationAmountEdit->MakeRefusalText(); !refusal.isEmpty()) {
        AddMessage(refusal, true);
    } else if (utils::IsLessOrEqual(amount.value_or(0.0), 0.0)) {
        AddMessage(tr("Amount must be positive"), true);
    }
    ValidateStations(*m_destinationStartEdit, *m_destinationCenterEdit, *m_destinationEndEdit);
    const domain::Task* destination = GetDestination();
    if (destination == nullptr || !amount) {
        return;
    }
    if (const std::optional<double> available = GetAvailableAmount(*destination);
        available && Exceeds(*amount, *available)) {
        AddMessage(tr("Hauled destination amount will exceed total amount"), false);
    }
}

// Reports at most one problem per end, the first found. The center may lie on either end but the
// range must have a length: 10, 10, 20 passes, while 10, 10, 10 fails.
void AddHaulDialog::ValidateStations(const NumberEdit& start, const NumberEdit& center, const NumberEdit& end)
{
    const std::optional<double> startValue = start.GetValue();
    const std::optional<double> centerValue = center.GetValue();
    const std::optional<double> endValue = end.GetValue();
    if (!startValue || !centerValue || !endValue) {
        AddMessage(tr("Station cannot be empty"), true);
    } else if (*centerValue < *startValue) {
        AddMessage(tr("Center station cannot be less than start station"), true);
    } else if (*centerValue > *endValue) {
        AddMessage(tr("Center station cannot be greater than end station"), true);
    } else if (*startValue >= *endValue) {
        // The branches above have already established start <= center <= end, so what is left to
        // catch is a start equal to the end.
        AddMessage(tr("Start station cannot be greater than or equal to end station"), true);
    }
}

// Adds a row with an icon and a text. An error also clears m_valid, while a warning leaves it
// alone, so one error is enough to keep OK disabled whatever else is added.
void AddHaulDialog::AddMessage(const QString& text, bool error)
{
    auto* icon = new QLabel(this);
    icon->setPixmap(
        style()->standardIcon(error ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning).pixmap(16, 16));
    QLabel* label = MakeLabel(this);
    label->setText(text);
    m_messageLayout->addRow(icon, label);
    if (error) {
        m_valid = false;
    }
}

void AddHaulDialog::Update()
{
    // Must come before the checks, which can only turn the flag off.
    m_valid = true;
    while (m_messageLayout->rowCount() > 0) {
        // removeRow also deletes the labels in the row, so repeated updates do not pile up widgets
        // on the dialog.
        m_messageLayout->removeRow(0);
    }
    // Runs before the haul checker below, which is given m_distance.
    UpdateDistance();
    ValidateSourceAmount();
    ValidateDestinationAmount();

    const date::Date start = m_startTimeEdit->GetDateTime();
    const date::Date finish = m_finishTimeEdit->GetDateTime();
    // A single date is only a warning: the haul can still be created, and accept then drops the
    // one date that was entered.
    if (start.IsValid() != finish.IsValid()) {
        AddMessage(tr("Both dates are required or neither"), false);
    } else if (start.IsValid() && finish < start) {
        AddMessage(tr("Start time is later than finish time"), true);
    }

    const domain::Task* source = GetSource();
    const domain::Task* destination = GetDestination();
    const domain::Material* material = GetMaterial();
    if (source != nullptr && destination != nullptr && material != nullptr) {
        for (const domain::HaulStatus status :
             m_haulChecker->Check(*source, *destination, material, true, m_distance, true)) {
            // These four statuses make the haul impossible and block OK; whatever else the checker
            // reports is shown as a warning.
            const bool error = status == domain::HaulStatus::NoLocation ||
                               status == domain::HaulStatus::InvalidMassUsage ||
                               status == domain::HaulStatus::NotSuitable || status == domain::HaulStatus::NoRoute;
            AddMessage(HaulStatusTranslator::GetInstance().GetString(status), error);
        }
    } else {
        // With a choice missing there is nothing to check. No message is added, but OK is
        // disabled.
        m_valid = false;
    }
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(m_valid);
    // Set last, so the flag stands for a finished check of the current choices.
    m_judged = true;
}

// Creates the haul from what the controls show and closes the dialog. It may return without doing
// either, and the dialog then stays open with the corrected names or the messages visible.
void AddHaulDialog::accept()
{
    // The haul is made of the choices the boxes show: a name typed and not taken yet is taken
    // first, and choices changed since the last Update are judged before they are used.
    if (!TakeTypedNames()) {
        return;
    }
    // Covers OK pressed before a scheduled Update has run. If the check fails, Update has already
    // listed the reasons.
    if (!m_judged) {
        Update();
        if (!m_valid) {
            return;
        }
    }
    domain::Task* source = GetSource();
    domain::Task* destination = GetDestination();
    const domain::Material* material = GetMaterial();
    // A valid check implies that all three choices are present, so these assertions guard the
    // agreement between Update and this method, not user input.
    ASSERT_MSG(source != nullptr, "source");
    ASSERT_MSG(destination != nullptr, "destination");
    ASSERT_MSG(material != nullptr, "sourceType");
    // Searched again because Update keeps only the distance, while the haul also needs the route
    // itself.
    const std::optional<haulcalc::RouteResult> route = FindRoute();
    ASSERT_MSG(route.has_value(), "result");
    date::Date start = m_startTimeEdit->GetDateTime();
    date::Date finish = m_finishTimeEdit->GetDateTime();
    // A haul has both times or neither. With only a start time entered, both are reset to the
    // default date.
    if (!start.IsValid() || !finish.IsValid()) {
        start = finish = date::Date();
    }

    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // The stations and amounts have been checked as numbers by now, so the fallback to 0 in
    // ValueOrZero does not come into play. GetRefined may be null, which is the normal case for a
    // destination that is no facility.
    domain::Haul* haul = domain::AnnounceCreated(new domain::Haul(
        *source, ValueOrZero(*m_sourceStartEdit), ValueOrZero(*m_sourceCenterEdit), ValueOrZero(*m_sourceEndEdit),
        *destination, ValueOrZero(*m_destinationStartEdit), ValueOrZero(*m_destinationCenterEdit),
        ValueOrZero(*m_destinationEndEdit), ValueOrZero(*m_sourceAmountEdit), *material, GetRefined(),
        route->distance, route->route, start, finish, false));
    // Mass-haul views show a haul only with this flag.
    haul->SetProperty("MassHaulView/visible", true);
    // Committed after the property is set, so creating the haul and making it visible form one
    // step, and before the dialog closes.
    transaction.Commit(tr("New haul"));
    QDialog::accept();
}

}  // namespace mw::gui
