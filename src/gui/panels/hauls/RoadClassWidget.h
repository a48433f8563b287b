#pragma once

#include <string>
#include <unordered_set>

#include <QWidget>

#include "gui/foundation/KernelWidgetBase.h"

class QListWidget;
class QRadioButton;

namespace mw::presentation {
class RouteCriterion;
}

namespace mw::gui {

/// A two-way rule over road classes: two radio buttons for the rule and a check list of the
/// project's road classes, sorted by name. Filling calls neither handler; a click on a radio
/// button calls OnModeChanged, a tick or untick OnRoadClassesChanged with the ticked set, each behind the
/// barrier of event delivery; a refused change asks for Update.
class RoadClassWidget : public KernelWidgetBase<QWidget> {
    Q_OBJECT

public:
    RoadClassWidget(const std::unordered_set<std::string>& roadClasses, bool firstOption, const QString& firstText,
                    const QString& secondText, QWidget* parent);

    void Update() override {}

    /// Lists the project's road classes and those of `roadClasses` that no location or haul
    /// resource uses, so that a change through the list drops nothing it did not show.
    void Fill(const std::unordered_set<std::string>& roadClasses, bool firstOption);

    QRadioButton& GetFirstButton() const { return *m_firstButton; }
    QRadioButton& GetSecondButton() const { return *m_secondButton; }
    QListWidget& GetList() const { return *m_list; }

protected:
    /// `firstOption`: the first radio button is the selected one.
    virtual void OnModeChanged(bool firstOption) = 0;
    virtual void OnRoadClassesChanged(const std::unordered_set<std::string>& roadClasses) = 0;

private:
    void OnButtonClicked();
    void OnItemChanged();

    QRadioButton* m_firstButton;
    QRadioButton* m_secondButton;
    QListWidget* m_list;
};

/// The road classes of a route criterion: whether routes through the ticked road classes are
/// accepted or refused. Each change is one step. Does not take ownership.
class RouteCriterionRoadClassWidget : public RoadClassWidget {
    Q_OBJECT

public:
    RouteCriterionRoadClassWidget(presentation::RouteCriterion& criterion, QWidget* parent);

protected:
    void OnModeChanged(bool firstOption) override;
    void OnRoadClassesChanged(const std::unordered_set<std::string>& roadClasses) override;

private:
    presentation::RouteCriterion* m_criterion;
};

}  // namespace mw::gui
