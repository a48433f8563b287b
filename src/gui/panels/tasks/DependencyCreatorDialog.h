#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QDialog>

#include "gui/services/DialogBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;

namespace mw::domain {
enum class DependencyType : std::int32_t;
class LinkReachability;
class Object;
class Task;
}  // namespace mw::domain

namespace mw::gui {

class DurationEdit;
class ObjectComboBox;

/// The "Dependency Creator" kernel dialog: a dependency for every pair of a predecessor
/// set and a successor set of tasks (the tasks of a material or of a location) that the
/// location restriction and, with "Minimum", the loop test let through, and that are not
/// linked with the chosen type already; a line tells how many beforehand.
class DependencyCreatorDialog : public KernelDialogBase<QDialog> {
    Q_OBJECT

public:
    explicit DependencyCreatorDialog(QWidget* parent);
    ~DependencyCreatorDialog() override;

    /// Whether the pair gets a dependency with the options as they stand and the project's
    /// dependencies as they are now: none when the two are linked with the type already.
    bool IsPairAccepted(const domain::Task& predecessor, const domain::Task& successor) const;
    /// Counts the accepted pairs into the count line.
    void UpdateCount();

    QListWidget& GetPredecessorList() const { return *m_predecessorList; }
    QListWidget& GetSuccessorList() const { return *m_successorList; }
    ObjectComboBox& GetPredecessorPicker() const { return *m_predecessorPicker; }
    ObjectComboBox& GetSuccessorPicker() const { return *m_successorPicker; }
    QLabel& GetCountLabel() const { return *m_countLabel; }

public Q_SLOTS:
    /// Makes the dependencies, then closes accepted; a failure or a cancel of the progress
    /// takes back all of this run and leaves the dialog open.
    void accept() override;

private:
    /// What the pairing reads of one listed task, fetched once per count or run.
    struct Candidate {
        domain::Task* task = nullptr;
        const domain::Object* location = nullptr;
        std::optional<double> start;
        std::optional<double> end;
    };

    static ObjectComboBox* CreatePicker();
    static void FillTaskList(QListWidget& list, const domain::Object* object);
    static std::vector<Candidate> GetCandidates(const QListWidget& list);
    /// The same-task and location rules of the pairing, without the loop test.
    bool IsPairAllowed(const Candidate& predecessor, const Candidate& successor, int restriction) const;
    int GetRestriction() const;
    domain::DependencyType GetType() const;

    QListWidget* m_predecessorList;
    QListWidget* m_successorList;
    ObjectComboBox* m_predecessorPicker;
    ObjectComboBox* m_successorPicker;
    QLabel* m_countLabel;
    QComboBox* m_typeBox;
    DurationEdit* m_delayEdit;
    QCheckBox* m_minimumBox;
    QCheckBox* m_hardBox;
    QComboBox* m_locationRestrictionBox;
};

}  // namespace mw::gui
