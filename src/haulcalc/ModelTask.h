#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "haulcalc/Haul.h"

namespace mw::domain {
class Material;
}

namespace mw::haulcalc {

/// A node of the haul model: one domain task with its rows (chunks) and its range of time
/// slots. Its maxima become the rows of the linear programme; it owns its outgoing hauls.
class Task {
public:
    using Route = Haul::Route;
    using HaulList = std::vector<std::unique_ptr<Haul>>;

    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    /// Adds every haul of the task to the task's rows.
    virtual void MakeConstraints() = 0;
    /// Appends the row constraints (by row), then the time-slot constraints (by slot).
    virtual void GetConstraints(std::vector<Constraint*>& constraints) const;
    /// Subtracts the solved amounts from the maxima.
    virtual void UpdateMaximums() = 0;
    /// Drops the hauls, the constraints and the closure; maxima and settings stay.
    void Reset();
    /// Drops the constraints alone (a solver that holds the rows needs them no longer).
    virtual void ReleaseConstraints();

    /// A maximum of 0 is refused: a row without capacity is expressed by its absence of hauls.
    void SetRowMaximum(int row, double maximum);
    void SetTimeSlotMaximum(int slot, double maximum);
    void SetMustHaul(bool mustHaul) { m_mustHaul = mustHaul; }
    void SetChunkFirstTimeSlot(int row, int slot);
    void SetChunkLastTimeSlot(int row, int slot);
    void SetClosure(std::optional<int> closure) { m_closure = closure; }

    void CheckRow(int row) const;
    void CheckTimeSlot(int slot) const;
    bool IsActiveInTimeSlot(int row, int slot) const;
    bool HasRowCapacity(int row) const;
    bool HasTimeSlotCapacity(int slot) const;

    int GetRows() const { return m_rows; }
    int GetFirstTimeSlot() const { return m_firstTimeSlot; }
    int GetTimeSlotCount() const { return m_timeSlotCount; }
    int GetLastTimeSlot() const { return m_firstTimeSlot + m_timeSlotCount - 1; }
    const domain::Material& GetMaterial() const { return m_material; }
    std::optional<int> GetClosure() const { return m_closure; }
    const HaulList& GetOutgoingHauls() const { return m_outgoing; }
    const std::vector<Haul*>& GetIncomingHauls() const { return m_incoming; }
    bool GetMustHaul() const { return m_mustHaul; }
    std::optional<double> GetRowMaximum(int row) const;
    std::optional<double> GetTimeSlotMaximum(int slot) const;

    /// Ownership of the haul passes to this task, its source.
    Haul& AddOutgoingHaul(std::unique_ptr<Haul> haul);
    void AddIncomingHaul(Haul& haul);
    /// AddOutgoingHaul for each haul of a list that the caller has checked to start at this
    /// task, and AddIncomingHaul for each of a range checked to end here; for many hauls at
    /// once, without reading the hauls again.
    void AddOutgoingHauls(std::vector<std::unique_ptr<Haul>>& hauls);
    void AddIncomingHauls(const std::unique_ptr<Haul>* first, const std::unique_ptr<Haul>* last);
    /// Room for `count` more incoming hauls, so that adding them allocates once.
    void ReserveIncomingHauls(std::size_t count);
    /// Adds a haul made by a MakeHaul to its source (which takes ownership) and to its
    /// destination; the two lists grow in the order of the calls.
    static Haul& LinkHaul(std::unique_ptr<Haul> haul);

protected:
    Task(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount);

    void AddHaulToRowConstraint(int row, Haul& haul, double coefficient);
    void AddHaulToTimeSlotConstraint(Haul& haul, double coefficient);
    /// Reduces the maxima of the row and the slot by a solved amount, clamped at 0.
    void UpdateMaximum(double amount, int row, int slot);

private:
    HaulList m_outgoing;
    std::vector<Haul*> m_incoming;
    const domain::Material& m_material;
    int m_firstTimeSlot;
    int m_timeSlotCount;
    int m_rows;
    std::optional<int> m_closure;
    std::map<int, double> m_timeSlotMaxima;
    std::map<int, double> m_rowMaxima;
    std::map<int, std::unique_ptr<Constraint>> m_rowConstraints;
    std::map<int, std::unique_ptr<Constraint>> m_timeSlotConstraints;
    std::map<int, int> m_chunkFirstTimeSlots;
    std::map<int, int> m_chunkLastTimeSlots;
    bool m_mustHaul = true;
};

class Fill;
class Facility;

/// Supplies material from its rows.
class Cut : public Task {
public:
    Cut(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount);

    /// False when the haul could carry nothing; throws when the materials never fit.
    bool AddHaul(int row, int timeSlot, Fill& fill, int fillRow, double costCoefficient, double distance,
                 const Route& route);
    bool AddHaul(int row, int timeSlot, Facility& facility, const domain::Material& destinationMaterial,
                 double costCoefficient, double distance, const Route& route);
    /// The haul AddHaul would add, linked to neither end (null when it could carry
    /// nothing). Changes no task, so several threads may make hauls at once.
    std::unique_ptr<Haul> MakeHaul(int row, int timeSlot, Fill& fill, int fillRow, double costCoefficient,
                                   double distance, const Route& route);
    std::unique_ptr<Haul> MakeHaul(int row, int timeSlot, Facility& facility,
                                   const domain::Material& destinationMaterial, double costCoefficient,
                                   double distance, const Route& route);

    void MakeConstraints() override;
    void UpdateMaximums() override;
};

/// Receives material into its rows.
class Fill : public Task {
public:
    Fill(const domain::Material& material, int rows, int firstTimeSlot, int timeSlotCount);

    void MakeConstraints() override;
    void UpdateMaximums() override;
};

/// Receives materials into its one row, refines them and delivers the refined materials.
class Facility : public Task {
public:
    /// Slot and material.
    using SlotMaterial = std::pair<int, const domain::Material*>;
    /// By slot, then by the material's object id, so the row order of the programme does
    /// not depend on where materials happen to sit in memory.
    struct SlotMaterialLess {
        bool operator()(const SlotMaterial& a, const SlotMaterial& b) const;
    };

    Facility(const domain::Material& material, int firstTimeSlot, int timeSlotCount);
    ~Facility() override;

    bool AddHaul(int timeSlot, Fill& fill, int fillRow, const domain::Material& sourceMaterial,
                 double costCoefficient, double distance, const Route& route);
    bool AddHaul(int timeSlot, Facility& facility, const domain::Material& sourceMaterial,
                 const domain::Material& destinationMaterial, double costCoefficient, double distance,
                 const Route& route);
    /// As Cut::MakeHaul: the haul AddHaul would add, linked to neither end.
    std::unique_ptr<Haul> MakeHaul(int timeSlot, Fill& fill, int fillRow, const domain::Material& sourceMaterial,
                                   double costCoefficient, double distance, const Route& route);
    std::unique_ptr<Haul> MakeHaul(int timeSlot, Facility& facility, const domain::Material& sourceMaterial,
                                   const domain::Material& destinationMaterial, double costCoefficient,
                                   double distance, const Route& route);

    void SetOutputMaximum(int slot, const domain::Material& material, double maximum);
    bool HasOutputCapacity(int slot, const domain::Material& material) const;
    std::optional<double> GetOutputMaximum(int slot, const domain::Material& material) const;
    /// Created on first use: [0, 0] in the facility's last slot, [0, no limit] before.
    Constraint& GetBalanceConstraint(int slot, const domain::Material& material);

    void MakeConstraints() override;
    void GetConstraints(std::vector<Constraint*>& constraints) const override;
    void UpdateMaximums() override;
    void ReleaseConstraints() override;

private:
    void AddHaulToOutputConstraint(Haul& haul);

    std::map<SlotMaterial, double, SlotMaterialLess> m_outputMaxima;
    std::map<SlotMaterial, std::unique_ptr<Constraint>, SlotMaterialLess> m_outputConstraints;
    std::map<SlotMaterial, std::unique_ptr<Constraint>, SlotMaterialLess> m_balanceConstraints;
};

}  // namespace mw::haulcalc
