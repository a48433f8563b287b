/*
 * Turns the hauls between cuts, fills and facilities into the constraints of a linear programme.
 * Maxima are set first; AddHaul, or MakeHaul followed by linking, then creates hauls only where
 * both ends still have capacity. MakeConstraints builds constraints from hauls and maxima,
 * GetConstraints hands them out, and UpdateMaximums takes the solved amounts off the maxima. It
 * reads the hauls, so it must run before Reset, which frees them but keeps the reduced maxima for
 * another round. The source task owns a haul; the destination only points to it.
 */
#include "haulcalc/ModelTask.h"

#include <cfloat>
#include <iterator>
#include <stdexcept>

#include "domain/locations/Material.h"
#include "utils/Exception.h"
#include "utils/Log.h"
#include "utils/Numeric.h"

namespace mw::haulcalc {

namespace {

using domain::MassUsage;

[[noreturn]] void Fail(const char* text, const char* function, const char* file, int line)
{
    utils::ThrowException(std::runtime_error(text), function, file, line);
}

// A macro, because the function, file and line must be taken where the check stands; inside Fail
// they would name Fail itself.
#define MW_HAULCALC_FAIL(text) Fail((text), __PRETTY_FUNCTION__, __FILE__, __LINE__)

/// A maximum reduced below zero by more than the solver's noise is worth a warning; it is
/// clamped to zero either way.
void Reduce(double& maximum, double amount, const char* warning)
{
    maximum -= amount;
    // Logged before clamping, so that the message shows the shortfall. A maximum of 50 less
    // 50.0000001 leaves about -1e-7 and becomes 0 silently; less 50.1 it leaves -0.1, which is
    // logged and then becomes 0.
    if (maximum < -1e-6) {
        MW_LOG(utils::Severity::Warning) << warning << maximum;
    }
    if (maximum < 0) {
        maximum = 0;
    }
}

}  // namespace

// ---- Task ----

Task::Task(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount)
    : m_material(material), m_firstTimeSlot(firstTimeSlot), m_timeSlotCount(timeSlotCount), m_rows(rows)
{
    if (material.GetMassUsage() == MassUsage::None) {
        MW_HAULCALC_FAIL("Non mass material encountered");
    }
    if (rows <= 0) {
        MW_HAULCALC_FAIL("Task must have positive number of rows");
    }
    if (firstTimeSlot < 0) {
        MW_HAULCALC_FAIL("Invalid time slot");
    }
    if (timeSlotCount <= 0) {
        MW_HAULCALC_FAIL("Task must have positive number of time slots");
    }
}

// Members are destroyed in reverse order of declaration, so the constraints go before m_outgoing
// frees its hauls, the same order that Reset keeps.
Task::~Task() = default;

// Appends to the list without clearing it. The task keeps ownership, so the pointers are good only
// until ReleaseConstraints or Reset.
void Task::GetConstraints(std::vector<Constraint*>& constraints) const
{
    for (const auto& [row, constraint] : m_rowConstraints) {
        constraints.push_back(constraint.get());
    }
    for (const auto& [slot, constraint] : m_timeSlotConstraints) {
        constraints.push_back(constraint.get());
    }
}

// Frees the outgoing hauls, which their destinations still list as incoming. Linked tasks must
// therefore be reset together, before anything reads those lists again.
void Task::Reset()
{
    // The rows refer to the hauls: they go first.
    ReleaseConstraints();
    m_incoming.clear();
    m_outgoing.clear();
    m_closure.reset();
}

void Task::ReleaseConstraints()
{
    m_rowConstraints.clear();
    m_timeSlotConstraints.clear();
}

void Task::SetRowMaximum(int row, double maximum)
{
    CheckRow(row);
    if (maximum < 0) {
        MW_HAULCALC_FAIL("Row maximum can't be negative");
    }
    // A row's maximum can still reach 0 later, when UpdateMaximum uses it up; HasRowCapacity then
    // blocks new hauls.
    ASSERT_MSG(!utils::AreEqual(maximum, 0), "!mw::utils::AreEqual(maximum, 0)");
    m_rowMaxima[row] = maximum;
}

void Task::SetTimeSlotMaximum(int slot, double maximum)
{
    CheckTimeSlot(slot);
    if (maximum < 0) {
        MW_HAULCALC_FAIL("Time slot maximum can't be negative");
    }
    // Zero is accepted here, unlike for a row: HasTimeSlotCapacity then reports the slot as full.
    m_timeSlotMaxima[slot] = maximum;
}

void Task::SetChunkFirstTimeSlot(int row, int slot)
{
    CheckRow(row);
    CheckTimeSlot(slot);
    m_chunkFirstTimeSlots[row] = slot;
}

void Task::SetChunkLastTimeSlot(int row, int slot)
{
    CheckRow(row);
    CheckTimeSlot(slot);
    m_chunkLastTimeSlots[row] = slot;
}

void Task::CheckRow(int row) const
{
    if (row < 0 || row >= m_rows) {
        MW_HAULCALC_FAIL("Invalid row");
    }
}

void Task::CheckTimeSlot(int slot) const
{
    // Slots keep their absolute numbers and do not restart at 0 for each task. With a first slot
    // of 3 and a count of 4, slots 3 to 6 pass and 7 is refused.
    if (slot < m_firstTimeSlot || slot >= m_firstTimeSlot + m_timeSlotCount) {
        MW_HAULCALC_FAIL("Invalid timeslot");
    }
}

// Both ends of a chunk's span are inclusive, and an end that was not set leaves that side open.
// With first slot 4 and last slot 6, slots 4, 5 and 6 are active, 3 and 7 are not. The MakeHaul
// methods do not consult this, so a caller that sets spans has to ask before making a haul.
bool Task::IsActiveInTimeSlot(int row, int slot) const
{
    CheckRow(row);
    CheckTimeSlot(slot);
    if (auto it = m_chunkFirstTimeSlots.find(row); it != m_chunkFirstTimeSlots.end() && it->second > slot) {
        return false;
    }
    if (auto it = m_chunkLastTimeSlots.find(row); it != m_chunkLastTimeSlots.end() && it->second < slot) {
        return false;
    }
    return true;
}

// A row without a maximum is unlimited. The tolerant comparison treats a tiny remainder left by
// the solver as used up, so it draws no further hauls.
bool Task::HasRowCapacity(int row) const
{
    CheckRow(row);
    auto it = m_rowMaxima.find(row);
    return it == m_rowMaxima.end() || !utils::AreEqual(it->second, 0);
}

bool Task::HasTimeSlotCapacity(int slot) const
{
    CheckTimeSlot(slot);
    auto it = m_timeSlotMaxima.find(slot);
    return it == m_timeSlotMaxima.end() || !utils::AreEqual(it->second, 0);
}

// An empty result means no limit, not zero. The row is not range-checked, so an unknown row also
// gives an empty result.
std::optional<double> Task::GetRowMaximum(int row) const
{
    auto it = m_rowMaxima.find(row);
    return it == m_rowMaxima.end() ? std::nullopt : std::optional<double>(it->second);
}

std::optional<double> Task::GetTimeSlotMaximum(int slot) const
{
    auto it = m_timeSlotMaxima.find(slot);
    return it == m_timeSlotMaxima.end() ? std::nullopt : std::optional<double>(it->second);
}

// The list holds pointers, so the returned reference stays valid when the vector grows; it ends
// with Reset or with the task.
Haul& Task::AddOutgoingHaul(std::unique_ptr<Haul> haul)
{
    ASSERT(&haul->GetSource() == this);
    m_outgoing.push_back(std::move(haul));
    return *m_outgoing.back();
}

void Task::AddIncomingHaul(Haul& haul)
{
    ASSERT(&haul.GetDestination() == this);
    m_incoming.push_back(&haul);
}

void Task::AddOutgoingHauls(std::vector<std::unique_ptr<Haul>>& hauls)
{
    if (m_outgoing.empty()) {
        // The first list is taken whole rather than moved element by element.
        m_outgoing.swap(hauls);
    } else {
        m_outgoing.insert(m_outgoing.end(), std::make_move_iterator(hauls.begin()),
                          std::make_move_iterator(hauls.end()));
    }
    // After the insert the caller's list holds only null pointers. Clearing it means that both
    // branches hand back an empty list.
    hauls.clear();
}

void Task::ReserveIncomingHauls(std::size_t count)
{
    m_incoming.reserve(m_incoming.size() + count);
}

// The range is half-open and its pointers must still be set. Pass it before AddOutgoingHauls
// empties the list, or take it from the source's own list; otherwise null pointers end up in
// m_incoming.
void Task::AddIncomingHauls(const std::unique_ptr<Haul>* first, const std::unique_ptr<Haul>* last)
{
    for (; first != last; ++first) {
        m_incoming.push_back(first->get());
    }
}

Haul& Task::LinkHaul(std::unique_ptr<Haul> haul)
{
    // In a member call C++17 evaluates the object before the arguments, so GetSource runs while
    // the pointer is still set. Afterwards haul is null, which is why the destination is reached
    // through the returned reference.
    Haul& added = haul->GetSource().AddOutgoingHaul(std::move(haul));
    added.GetDestination().AddIncomingHaul(added);
    return added;
}

// The constraint is created by the first haul that needs it. A row without a maximum gets none,
// and neither does a row without hauls. The coefficient converts the haul's amount into the units
// of this task's maximum.
void Task::AddHaulToRowConstraint(int row, Haul& haul, double coefficient)
{
    CheckRow(row);
    auto it = m_rowConstraints.find(row);
    if (it == m_rowConstraints.end()) {
        auto maximum = m_rowMaxima.find(row);
        if (maximum == m_rowMaxima.end()) {
            return;
        }
        const double m = maximum->second;
        // With m_mustHaul both bounds are equal, so the row has to be moved in full: a maximum of
        // 500 gives [500, 500] instead of [0, 500].
        auto constraint = m_mustHaul ? std::make_unique<Constraint>(m, m, true) : std::make_unique<Constraint>(0, m, false);
        it = m_rowConstraints.emplace(row, std::move(constraint)).first;
    }
    it->second->AddHaul(haul, coefficient);
}

void Task::AddHaulToTimeSlotConstraint(Haul& haul, double coefficient)
{
    const int slot = haul.GetTimeSlot();
    auto it = m_timeSlotConstraints.find(slot);
    if (it == m_timeSlotConstraints.end()) {
        auto maximum = m_timeSlotMaxima.find(slot);
        if (maximum == m_timeSlotMaxima.end()) {
            return;
        }
        // The lower bound is 0 whatever m_mustHaul says: a slot maximum is a limit on the work,
        // not a quantity to reach.
        it = m_timeSlotConstraints.emplace(slot, std::make_unique<Constraint>(0, maximum->second, false)).first;
    }
    it->second->AddHaul(haul, coefficient);
}

// The amount must already be in this task's units. A row or slot without a maximum stays
// unlimited; no entry is created for it.
void Task::UpdateMaximum(double amount, int row, int slot)
{
    if (utils::AreEqual(amount, 0)) {
        return;
    }
    if (auto it = m_rowMaxima.find(row); it != m_rowMaxima.end()) {
        Reduce(it->second, amount, "Negative row maximum constraint: ");
    }
    if (auto it = m_timeSlotMaxima.find(slot); it != m_timeSlotMaxima.end()) {
        Reduce(it->second, amount, "Negative time slot maximum constraint: ");
    }
}

// ---- Cut ----

Cut::Cut(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount)
    : Task(material, rows, firstTimeSlot, timeSlotCount)
{
    if (material.GetMassUsage() != MassUsage::Cut) {
        MW_HAULCALC_FAIL("Invalid mass usage for cut");
    }
}

bool Cut::AddHaul(int row, int timeSlot, Fill& fill, int fillRow, double costCoefficient, double distance,
                  const Route& route)
{
    std::unique_ptr<Haul> haul = MakeHaul(row, timeSlot, fill, fillRow, costCoefficient, distance, route);
    if (!haul) {
        return false;
    }
    LinkHaul(std::move(haul));
    return true;
}

bool Cut::AddHaul(int row, int timeSlot, Facility& facility, const domain::Material& destinationMaterial,
                  double costCoefficient, double distance, const Route& route)
{
    std::unique_ptr<Haul> haul =
        MakeHaul(row, timeSlot, facility, destinationMaterial, costCoefficient, distance, route);
    if (!haul) {
        return false;
    }
    LinkHaul(std::move(haul));
    return true;
}

// Separates two kinds of refusal: materials that do not suit each other are an error, while a zero
// coefficient or a used-up maximum gives null. Suitability comes first, so the coefficient is read
// only for a pair that fits.
std::unique_ptr<Haul> Cut::MakeHaul(int row, int timeSlot, Fill& fill, int fillRow, double costCoefficient,
                                    double distance, const Route& route)
{
    const domain::Material& material = GetMaterial();
    if (!domain::IsSuitable(material, fill.GetMaterial(), false)) {
        MW_HAULCALC_FAIL("Cut::AddHaul: not suitable!");
    }
    // The capacity calls also range-check, each against its own task, so the slot must lie in both
    // ranges. With cut slots 0 to 5 and fill slots 3 to 8, slot 4 passes but slot 2 throws in the
    // fill, unless an earlier test has already given null.
    if (utils::AreEqual(fill.GetMaterial().GetCoeffFrom(material), 0) || !HasRowCapacity(row) ||
        !HasTimeSlotCapacity(timeSlot) || !fill.HasRowCapacity(fillRow) || !fill.HasTimeSlotCapacity(timeSlot)) {
        return nullptr;
    }
    return std::make_unique<Haul>(*this, row, timeSlot, fill, fillRow, material, nullptr, costCoefficient, distance,
                                  route);
}

std::unique_ptr<Haul> Cut::MakeHaul(int row, int timeSlot, Facility& facility,
                                    const domain::Material& destinationMaterial, double costCoefficient,
                                    double distance, const Route& route)
{
    const domain::Material& material = GetMaterial();
    if (!facility.GetMaterial().IsRefinable(material, destinationMaterial)) {
        MW_HAULCALC_FAIL("Cut::AddHaul: not suitable!");
    }
    if (utils::AreEqual(facility.GetMaterial().GetRefiningCoeff(material, destinationMaterial), 0) ||
        !HasRowCapacity(row) || !HasTimeSlotCapacity(timeSlot) || !facility.HasRowCapacity(0) ||
        !facility.HasTimeSlotCapacity(timeSlot)) {
        return nullptr;
    }
    // Row 0 is the facility's only row. The destination material names what the load is refined
    // into; Facility::MakeConstraints needs it to choose the balance constraint.
    return std::make_unique<Haul>(*this, row, timeSlot, facility, 0, material, &destinationMaterial,
                                  costCoefficient, distance, route);
}

void Cut::MakeConstraints()
{
    for (const auto& haul : GetOutgoingHauls()) {
        // The coefficient is 1 because a haul's amount is measured at its source, here the cut.
        AddHaulToRowConstraint(haul->GetSourceRow(), *haul, 1);
        AddHaulToTimeSlotConstraint(*haul, 1);
    }
}

// Uses the same weight of 1 as MakeConstraints. The two must agree, or the remaining maxima would
// not match what the solver was limited by.
void Cut::UpdateMaximums()
{
    for (const auto& haul : GetOutgoingHauls()) {
        UpdateMaximum(haul->GetAmount(), haul->GetSourceRow(), haul->GetTimeSlot());
    }
}

// ---- Fill ----

Fill::Fill(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount)
    : Task(material, rows, firstTimeSlot, timeSlotCount)
{
    if (material.GetMassUsage() != MassUsage::Fill) {
        MW_HAULCALC_FAIL("Invalid mass usage for fill");
    }
}

void Fill::MakeConstraints()
{
    for (Haul* haul : GetIncomingHauls()) {
        // Converts the amount from the source's measure into the fill's. At a coefficient of 0.9,
        // a haul of 100 counts as 90 against the row and slot maxima.
        const double coeff = GetMaterial().GetCoeffFrom(haul->GetSourceMaterial());
        // Holds for hauls from MakeHaul, which gives null when the coefficient is 0.
        ASSERT(coeff > 0);
        AddHaulToRowConstraint(haul->GetDestinationRow(), *haul, coeff);
        AddHaulToTimeSlotConstraint(*haul, coeff);
    }
}

void Fill::UpdateMaximums()
{
    for (Haul* haul : GetIncomingHauls()) {
        const double coeff = GetMaterial().GetCoeffFrom(haul->GetSourceMaterial());
        // A row maximum of 500, a coefficient of 0.9 and a solved amount of 100 leave 410.
        UpdateMaximum(coeff * haul->GetAmount(), haul->GetDestinationRow(), haul->GetTimeSlot());
    }
}

// ---- Facility ----

bool Facility::SlotMaterialLess::operator()(const SlotMaterial& a, const SlotMaterial& b) const
{
    if (a.first != b.first) {
        return a.first < b.first;
    }
    // The same object needs no id lookup. Distinct objects with equal ids also compare as neither
    // less, so they share one map entry.
    if (a.second == b.second) {
        return false;
    }
    return a.second->GetObjectId() < b.second->GetObjectId();
}

Facility::Facility(const domain::Material& material, int firstTimeSlot, int timeSlotCount)
    : Task(material, 1, firstTimeSlot, timeSlotCount)
{
    if (material.GetMassUsage() != MassUsage::Facility) {
        MW_HAULCALC_FAIL("Invalid mass usage for facility");
    }
}

Facility::~Facility() = default;

bool Facility::AddHaul(int timeSlot, Fill& fill, int fillRow, const domain::Material& sourceMaterial,
                       double costCoefficient, double distance, const Route& route)
{
    std::unique_ptr<Haul> haul = MakeHaul(timeSlot, fill, fillRow, sourceMaterial, costCoefficient, distance, route);
    if (!haul) {
        return false;
    }
    LinkHaul(std::move(haul));
    return true;
}

bool Facility::AddHaul(int timeSlot, Facility& facility, const domain::Material& sourceMaterial,
                       const domain::Material& destinationMaterial, double costCoefficient, double distance,
                       const Route& route)
{
    std::unique_ptr<Haul> haul =
        MakeHaul(timeSlot, facility, sourceMaterial, destinationMaterial, costCoefficient, distance, route);
    if (!haul) {
        return false;
    }
    LinkHaul(std::move(haul));
    return true;
}

std::unique_ptr<Haul> Facility::MakeHaul(int timeSlot, Fill& fill, int fillRow,
                                         const domain::Material& sourceMaterial, double costCoefficient,
                                         double distance, const Route& route)
{
    if (!GetMaterial().IsFacilityOutput(sourceMaterial)) {
        MW_HAULCALC_FAIL("Facility::AddHaul: impossible output material!");
    }
    if (!domain::IsSuitable(sourceMaterial, fill.GetMaterial(), false)) {
        MW_HAULCALC_FAIL("Facility::AddHaul: not suitable!");
    }
    if (utils::AreEqual(fill.GetMaterial().GetCoeffFrom(sourceMaterial), 0)) {
        return nullptr;
    }
    CheckTimeSlot(timeSlot);
    // The facility's own row and slot maxima limit what it receives, so a departing haul is tested
    // against the output maximum instead. MakeConstraints applies the limits in the same way.
    if (!HasOutputCapacity(timeSlot, sourceMaterial) || !fill.HasRowCapacity(fillRow) ||
        !fill.HasTimeSlotCapacity(timeSlot)) {
        return nullptr;
    }
    return std::make_unique<Haul>(*this, 0, timeSlot, fill, fillRow, sourceMaterial, nullptr, costCoefficient,
                                  distance, route);
}

std::unique_ptr<Haul> Facility::MakeHaul(int timeSlot, Facility& facility, const domain::Material& sourceMaterial,
                                         const domain::Material& destinationMaterial, double costCoefficient,
                                         double distance, const Route& route)
{
    if (!GetMaterial().IsFacilityOutput(sourceMaterial)) {
        MW_HAULCALC_FAIL("Facility::AddHaul: impossible output material!");
    }
    if (!facility.GetMaterial().IsRefinable(sourceMaterial, destinationMaterial)) {
        MW_HAULCALC_FAIL("Facility::AddHaul: not suitable!");
    }
    if (utils::AreEqual(facility.GetMaterial().GetRefiningCoeff(sourceMaterial, destinationMaterial), 0)) {
        return nullptr;
    }
    CheckTimeSlot(timeSlot);
    // The giving facility is tested on its output, the receiving one on its single row and its
    // slot, which limit intake.
    if (!HasOutputCapacity(timeSlot, sourceMaterial) || !facility.HasRowCapacity(0) ||
        !facility.HasTimeSlotCapacity(timeSlot)) {
        return nullptr;
    }
    return std::make_unique<Haul>(*this, 0, timeSlot, facility, 0, sourceMaterial, &destinationMaterial,
                                  costCoefficient, distance, route);
}

void Facility::SetOutputMaximum(int slot, const domain::Material& material, double maximum)
{
    // The key keeps the material's address and the ordering reads its id, so the material must
    // outlive the entry, which also survives Reset.
    m_outputMaxima[{slot, &material}] = maximum;
}

bool Facility::HasOutputCapacity(int slot, const domain::Material& material) const
{
    CheckTimeSlot(slot);
    auto it = m_outputMaxima.find({slot, &material});
    return it == m_outputMaxima.end() || !utils::AreEqual(it->second, 0);
}

std::optional<double> Facility::GetOutputMaximum(int slot, const domain::Material& material) const
{
    auto it = m_outputMaxima.find({slot, &material});
    return it == m_outputMaxima.end() ? std::nullopt : std::optional<double>(it->second);
}

Constraint& Facility::GetBalanceConstraint(int slot, const domain::Material& material)
{
    // Indexing inserts a null pointer for a new key, and the test below fills it. Incoming and
    // outgoing hauls thus meet in one constraint per slot and refined material.
    auto& constraint = m_balanceConstraints[{slot, &material}];
    if (!constraint) {
        // The balance is the stock left at the end of the slot. The lower bound of 0 stops
        // deliveries from exceeding what has been refined so far; the upper bound lets stock wait
        // until the last slot, which must end empty.
        const double maximum = slot == GetLastTimeSlot() ? 0.0 : DBL_MAX;
        constraint = std::make_unique<Constraint>(0, maximum, false);
    }
    return *constraint;
}

void Facility::AddHaulToOutputConstraint(Haul& haul)
{
    // The material that leaves the facility is the haul's source material, so each output has its
    // own limit in each slot. Outputs without a maximum get no constraint.
    const SlotMaterial key{haul.GetTimeSlot(), &haul.GetSourceMaterial()};
    auto it = m_outputConstraints.find(key);
    if (it == m_outputConstraints.end()) {
        auto maximum = m_outputMaxima.find(key);
        if (maximum == m_outputMaxima.end()) {
            return;
        }
        it = m_outputConstraints.emplace(key, std::make_unique<Constraint>(0, maximum->second, false)).first;
    }
    it->second->AddHaul(haul, 1);
}

void Facility::MakeConstraints()
{
    const domain::Material& material = GetMaterial();
    for (Haul* haul : GetIncomingHauls()) {
        ASSERT_MSG(&haul->GetDestination() == this, "&haul->GetDestination() == this");
        const double coeff = material.GetCoeffFrom(haul->GetSourceMaterial());
        AddHaulToRowConstraint(haul->GetDestinationRow(), *haul, coeff);
        AddHaulToTimeSlotConstraint(*haul, coeff);
        const domain::Material* refined = haul->GetDestinationMaterial();
        ASSERT(refined);
        const double refining = material.GetRefiningCoeff(haul->GetSourceMaterial(), *refined);
        // The balance is cumulative, so a haul counts in its own slot and in each later one. With
        // slots 3 to 5, 100 arriving in slot 3 at a refining coefficient of 0.8 adds 80 to all
        // three balances; 80 leaving in slot 4 makes them 80, 0 and 0.
        for (int slot = haul->GetTimeSlot(); slot <= GetLastTimeSlot(); ++slot) {
            GetBalanceConstraint(slot, *refined).AddHaul(*haul, refining);
        }
    }
    for (const auto& haul : GetOutgoingHauls()) {
        AddHaulToOutputConstraint(*haul);
        // Starting at the haul's own slot lets material arrive and leave within the same slot.
        for (int slot = haul->GetTimeSlot(); slot <= GetLastTimeSlot(); ++slot) {
            GetBalanceConstraint(slot, haul->GetSourceMaterial()).AddHaul(*haul, -1);
        }
    }
}

void Facility::GetConstraints(std::vector<Constraint*>& constraints) const
{
    Task::GetConstraints(constraints);
    for (const auto& [key, constraint] : m_outputConstraints) {
        constraints.push_back(constraint.get());
    }
    for (const auto& [key, constraint] : m_balanceConstraints) {
        constraints.push_back(constraint.get());
    }
}

// Intake is taken off the row and slot maxima, deliveries off the output maxima. Balance
// constraints have no stored maximum, so nothing carries over from them.
void Facility::UpdateMaximums()
{
    for (Haul* haul : GetIncomingHauls()) {
        const double coeff = GetMaterial().GetCoeffFrom(haul->GetSourceMaterial());
        UpdateMaximum(coeff * haul->GetAmount(), haul->GetDestinationRow(), haul->GetTimeSlot());
    }
    if (m_outputMaxima.empty()) {
        return;
    }
    for (const auto& haul : GetOutgoingHauls()) {
        if (utils::AreEqual(haul->GetAmount(), 0)) {
            continue;
        }
        auto it = m_outputMaxima.find({haul->GetTimeSlot(), &haul->GetSourceMaterial()});
        if (it != m_outputMaxima.end()) {
            Reduce(it->second, haul->GetAmount(), "Negative time slot maximum output constraint: ");
        }
    }
}

// Task::Reset reaches this override through the virtual call. If the balance constraints were
// left, GetBalanceConstraint would return the old ones and the next MakeConstraints would add new
// hauls to those of the previous round.
void Facility::ReleaseConstraints()
{
    m_outputConstraints.clear();
    m_balanceConstraints.clear();
    Task::ReleaseConstraints();
}

}  // namespace mw::haulcalc
