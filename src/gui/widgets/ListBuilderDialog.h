#pragma once

#include <vector>

#include <QDialog>

#include "gui/services/DialogBase.h"
#include "gui/widgets/ListBuilderWidget.h"

namespace mw::gui {

/// "Select Items": a list builder of the list kind with a "Selected:" list above OK and
/// Cancel. The caller reads the choice from GetListBuilderWidget() after acceptance.
class ListBuilderDialog : public DialogBase<QDialog> {
    Q_OBJECT

public:
    ListBuilderDialog(const std::vector<ListBuilderWidget::Item>& available,
                      const std::vector<ListBuilderWidget::Item>& selected, QWidget* parent);

    ListBuilderWidget* GetListBuilderWidget() const { return m_listBuilder; }

private:
    ListBuilderWidget* m_listBuilder = nullptr;
};

}  // namespace mw::gui
