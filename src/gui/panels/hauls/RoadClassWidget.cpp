/*
 * Shows a set of road classes as a check list under two radio buttons and passes each user change
 * to a handler of the derived class. Fill moves stored values into the controls with their signals
 * blocked; clicks and ticks go back through OnButtonClicked and OnItemChanged, which run the
 * handler behind RunCommand. The criterion widget at the end stores both parts in a route
 * criterion.
 */
#include "gui/panels/hauls/RoadClassWidget.h"

#include <algorithm>
#include <vector>

#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "domain/project/Project.h"
#include "gui/foundation/Collator.h"
#include "gui/foundation/ExceptionBarrier.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "presentation/filters/RouteCriterion.h"

namespace mw::gui {

RoadClassWidget::RoadClassWidget(const std::unordered_set<std::string>& roadClasses, bool firstOption,
                                 const QString& firstText, const QString& secondText, QWidget* parent)
    : KernelWidgetBase<QWidget>(parent), m_firstButton(new QRadioButton(firstText, this)),
      m_secondButton(new QRadioButton(secondText, this)), m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_firstButton);
    layout->addWidget(m_secondButton);
    layout->addWidget(m_list);
    // Neither handler may be reached from here: they are pure virtual, and the derived part does
    // not exist yet. Fill blocks the signals, and the connections follow it.
    Fill(roadClasses, firstOption);
    connect(m_list, &QListWidget::itemChanged, this, &RoadClassWidget::OnItemChanged);
    // `clicked` comes from the user's click and not from setChecked, and only once, whereas
    // `toggled` would fire for both buttons on each switch.
    connect(m_firstButton, &QRadioButton::clicked, this, &RoadClassWidget::OnButtonClicked);
    connect(m_secondButton, &QRadioButton::clicked, this, &RoadClassWidget::OnButtonClicked);
}

void RoadClassWidget::Fill(const std::unordered_set<std::string>& roadClasses, bool firstOption)
{
    // Setting up each row emits itemChanged. Unblocked, a refill would send half-filled lists to
    // OnRoadClassesChanged and overwrite the stored set.
    const QSignalBlocker listBlocker(m_list);
    const QSignalBlocker firstBlocker(m_firstButton);
    const QSignalBlocker secondBlocker(m_secondButton);
    m_list->clear();
    std::unordered_set<std::string> listed = roadClasses;
    if (const domain::Project* project = GetProject()) {
        // With A and C stored and A and B in the project, the list shows A, B and C, with A and C
        // ticked.
        listed.merge(project->GetRoadClasses());
    }
    std::vector<std::string> sorted(listed.begin(), listed.end());
    const Collator collator;
    std::sort(sorted.begin(), sorted.end(),
              [&collator](const std::string& a, const std::string& b) { return collator.Compare(a, b) < 0; });
    for (const std::string& roadClass : sorted) {
        auto* item = new QListWidgetItem(QString::fromStdString(roadClass), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(roadClasses.count(roadClass) != 0 ? Qt::Checked : Qt::Unchecked);
    }
    (firstOption ? m_firstButton : m_secondButton)->setChecked(true);
}

void RoadClassWidget::OnButtonClicked()
{
    const bool firstOption = m_firstButton->isChecked();
    // A refused change is shown as stored again.
    if (!RunCommand([&] { OnModeChanged(firstOption); })) {
        RequestUpdate();
    }
}

void RoadClassWidget::OnItemChanged()
{
    // The full set is rebuilt from the rows at each tick, and the row text is the key, so it has
    // to stay the exact road class name.
    std::unordered_set<std::string> ticked;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem* item = m_list->item(row);
        if (item->checkState() == Qt::Checked) {
            ticked.insert(item->text().toStdString());
        }
    }
    if (!RunCommand([&] { OnRoadClassesChanged(ticked); })) {
        RequestUpdate();
    }
}

RouteCriterionRoadClassWidget::RouteCriterionRoadClassWidget(presentation::RouteCriterion& criterion,
                                                             QWidget* parent)
    : RoadClassWidget(criterion.roadClasses.Get(), criterion.roadClassAllow.Get(),
                      tr("Accept routes using these road classes:"),
                      tr("Don't accept routes using these road classes:"), parent),
      m_criterion(&criterion)
{
}

void RouteCriterionRoadClassWidget::OnModeChanged(bool firstOption)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // True is the first button: routes using the ticked road classes are accepted.
    m_criterion->roadClassAllow.Set(firstOption);
    transaction.Commit(tr("Edit road classes"));
}

void RouteCriterionRoadClassWidget::OnRoadClassesChanged(const std::unordered_set<std::string>& roadClasses)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_criterion->roadClasses.Set(roadClasses);
    transaction.Commit(tr("Change route criterion road classes"));
}

}  // namespace mw::gui
