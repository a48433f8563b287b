#pragma once

#include <vector>

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QVariant>
#include <QWidget>

#include "gui/widgets/ListBuilderWidget.h"

namespace mw::gui {

/// Stand-in for the "Select Items" dialog: the list builder above OK and Cancel.
class ListBuilderDialog : public QDialog {
public:
    ListBuilderDialog(const std::vector<ListBuilderWidget::Item>& offered,
                      const std::vector<ListBuilderWidget::Item>& chosen, QWidget* parent);

    ListBuilderWidget& GetListBuilder() const { return *m_listBuilder; }

private:
    ListBuilderWidget* m_listBuilder = nullptr;
};

}  // namespace mw::gui
