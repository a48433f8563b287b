/*
 * Binds the two-button road class rule to one haul resource. The base class shows the rule and the
 * list, and the handlers here write `suitable` and `exceptions` back, each in its own transaction.
 * The haul resource is held by plain pointer, so it has to outlive the widget.
 */
#include "gui/panels/hauls/HaulResourceRoadClassWidget.h"

#include "domain/scheduling/HaulResource.h"
#include "gui/foundation/Global.h"
#include "gui/foundation/Transaction.h"
#include "gui/services/Help.h"

namespace mw::gui {

HaulResourceRoadClassWidget::HaulResourceRoadClassWidget(domain::HaulResource& haulResource, QWidget* parent)
    : RoadClassWidget(haulResource.exceptions.Get(), haulResource.suitable.Get(),
                      tr("Can be used for all road classes except:"), tr("Cannot be used for any road class except:"),
                      parent),
      m_haulResource(&haulResource)
{
    SetHelpTopic(*this, ConceptsHaulResourceTypes);
}

void HaulResourceRoadClassWidget::Update()
{
    Fill(m_haulResource->exceptions.Get(), m_haulResource->suitable.Get());
}

void HaulResourceRoadClassWidget::OnModeChanged(bool firstOption)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    // True is the first button, all road classes except the ticked ones. The ticked set stays as
    // it is and only changes its meaning.
    m_haulResource->suitable.Set(firstOption);
    transaction.Commit(tr("Edit road classes"));
}

void HaulResourceRoadClassWidget::OnRoadClassesChanged(const std::unordered_set<std::string>& roadClasses)
{
    Transaction transaction = StartTransaction(TransactionFlags::WaitCursor);
    m_haulResource->exceptions.Set(roadClasses);
    transaction.Commit(tr("Change haul resource exceptions"));
}

}  // namespace mw::gui
