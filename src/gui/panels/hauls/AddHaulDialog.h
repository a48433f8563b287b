#pragma once

#include <array>
#include <memory>
#include <optional>
#include <unordered_set>

#include <QDialog>

#include "gui/foundation/ViewTypes.h"
#include "gui/services/DialogBase.h"

class QDialogButtonBox;
class QFormLayout;
class QLabel;

namespace mw::domain {
class HaulChecker;
class Material;
class Task;
}  // namespace mw::domain
namespace mw::haulcalc {
class RouterCache;
struct RouteResult;
}  // namespace mw::haulcalc

namespace mw::gui {

class DateTimeEdit;
class NumberEdit;
class ObjectComboBox;

/// "New Haul": one manual haul of a material from a source task to a destination task,
/// with the station ranges at both ends, an optional refined type and time span, and the
/// route the router finds. While the user edits, the dialog shows each task's amounts,
/// proposes the amount still to haul, converts between the two amounts and lists the
/// problems of the haul; errors disable OK. Nothing is written before OK, which makes the
/// haul in one step "New haul". Needs an open project. GUI thread only.
class AddHaulDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    /// No task preset.
    explicit AddHaulDialog(QWidget* parent);
    /// Both ends preset (either may be null); without a source, one that suits the
    /// destination is looked for. Neither task is owned.
    AddHaulDialog(const domain::Task* source, const domain::Task* destination, QWidget* parent);
    /// Ends taken from a selection: the first task whose material can be a haul source, and
    /// the first other task whose material can be a haul destination.
    AddHaulDialog(const ObjectSet& selection, QWidget* parent);
    ~AddHaulDialog() override;

    /// Makes the haul; a failure leaves the dialog open and the project as it was.
    void accept() override;
    /// The route, the messages and the OK button, after every change.
    void Update() override;

    /// The current choices; null where the box has none.
    domain::Task* GetSource() const;
    domain::Task* GetDestination() const;
    domain::Material* GetMaterial() const;
    domain::Material* GetRefined() const;

    ObjectComboBox* GetSourceTaskBox() const { return m_sourceTaskBox; }
    ObjectComboBox* GetMaterialBox() const { return m_materialBox; }
    ObjectComboBox* GetDestinationTaskBox() const { return m_destinationTaskBox; }
    ObjectComboBox* GetRefinedBox() const { return m_refinedBox; }
    NumberEdit* GetSourceAmountEdit() const { return m_sourceAmountEdit; }
    NumberEdit* GetDestinationAmountEdit() const { return m_destinationAmountEdit; }
    /// Start, centre and end station.
    std::array<NumberEdit*, 3> GetSourceStationEdits() const;
    std::array<NumberEdit*, 3> GetDestinationStationEdits() const;
    /// Total, hauled and available amount.
    std::array<QLabel*, 3> GetSourceAmountLabels() const;
    std::array<QLabel*, 3> GetDestinationAmountLabels() const;
    QLabel* GetDistanceLabel() const { return m_distanceLabel; }
    DateTimeEdit* GetStartTimeEdit() const { return m_startTimeEdit; }
    DateTimeEdit* GetFinishTimeEdit() const { return m_finishTimeEdit; }
    /// One row per message of the last Update: an icon, then the text.
    QFormLayout* GetMessageLayout() const { return m_messageLayout; }
    QDialogButtonBox* GetButtonBox() const { return m_buttonBox; }

private:
    using MaterialSet = std::unordered_set<const domain::Material*>;

    void MakeWidgets();
    /// The chain below `box` runs whenever its current item changes other than by the chain
    /// itself: picked from the list, or typed and taken with Tab or Enter.
    void FollowChoices(ObjectComboBox* box, void (AddHaulDialog::*changed)());
    /// Takes or refuses a name typed into a box and not taken yet; false when one was, so
    /// that OK first shows its figures.
    bool TakeTypedNames();
    void Preset(const domain::Task* source, const domain::Task* destination);
    void OnSourceTaskChanged();
    void OnMaterialChanged();
    void OnDestinationTaskChanged();
    void OnSourceAmountEdited();
    void OnDestinationAmountEdited();
    void FillRefinedMaterials();
    /// The refined types the destination offers for the material, the chosen one kept.
    void UpdateRefinedMaterials();
    void SetDefaultAmount();
    /// The route between the tasks' centre stations at the start time; none without all
    /// three choices or a location at each end.
    std::optional<haulcalc::RouteResult> FindRoute();
    void UpdateDistance();
    void ValidateSourceAmount();
    void ValidateDestinationAmount();
    void ValidateStations(const NumberEdit& start, const NumberEdit& center, const NumberEdit& end);
    void AddMessage(const QString& text, bool error);

    ObjectComboBox* m_sourceTaskBox = nullptr;
    ObjectComboBox* m_materialBox = nullptr;
    ObjectComboBox* m_destinationTaskBox = nullptr;
    ObjectComboBox* m_refinedBox = nullptr;
    NumberEdit* m_sourceAmountEdit = nullptr;
    NumberEdit* m_sourceStartEdit = nullptr;
    NumberEdit* m_sourceCenterEdit = nullptr;
    NumberEdit* m_sourceEndEdit = nullptr;
    NumberEdit* m_destinationAmountEdit = nullptr;
    NumberEdit* m_destinationStartEdit = nullptr;
    NumberEdit* m_destinationCenterEdit = nullptr;
    NumberEdit* m_destinationEndEdit = nullptr;
    QLabel* m_sourceTotalLabel = nullptr;
    QLabel* m_sourceHauledLabel = nullptr;
    QLabel* m_sourceAvailableLabel = nullptr;
    QLabel* m_destinationTotalLabel = nullptr;
    QLabel* m_destinationHauledLabel = nullptr;
    QLabel* m_destinationAvailableLabel = nullptr;
    QLabel* m_sourceUnitLabel = nullptr;
    QLabel* m_destinationUnitLabel = nullptr;
    QLabel* m_destinationMaterialLabel = nullptr;
    QLabel* m_distanceLabel = nullptr;
    DateTimeEdit* m_startTimeEdit = nullptr;
    DateTimeEdit* m_finishTimeEdit = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QFormLayout* m_messageLayout = nullptr;
    std::optional<double> m_distance;
    bool m_valid = false;
    /// Set while a handler runs the chain: the boxes it refills and selects report back.
    bool m_chaining = false;
    /// False from a change of the choices until the next Update has judged them.
    bool m_judged = false;
    /// The user typed an amount: a change of the tasks no longer proposes one.
    bool m_amountTyped = false;
    MaterialSet m_sourceMaterials;
    MaterialSet m_destinationMaterials;
    MaterialSet m_refinedMaterials;
    std::unique_ptr<haulcalc::RouterCache> m_routerCache;
    std::unique_ptr<domain::HaulChecker> m_haulChecker;
};

}  // namespace mw::gui
