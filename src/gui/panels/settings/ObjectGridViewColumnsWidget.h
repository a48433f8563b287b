#pragma once

#include <QStringList>

#include "gui/widgets/PropertySelectionWidget.h"
#include "serialization/Types.h"

namespace mw::presentation {
class ObjectGridViewSettings;
}

namespace mw::gui {

/// The columns of an object grid: the properties of its row class on the left, the chosen
/// columns in their order on the right. Every change is written to the settings' `columns`
/// at once as "Set columns"; Reset puts back the defaults the settings gave at construction.
/// Does not take ownership of the settings, which outlive the page.
class ObjectGridViewColumnsWidget : public PropertySelectionWidget {
    Q_OBJECT

public:
    ObjectGridViewColumnsWidget(presentation::ObjectGridViewSettings& settings,
                                const serialization::ClassIdType& rowClassId, QWidget* parent);

public Q_SLOTS:
    void Reset() override;

private:
    void WriteColumns();

    presentation::ObjectGridViewSettings* m_settings;
    QStringList m_defaultColumns;
};

}  // namespace mw::gui
