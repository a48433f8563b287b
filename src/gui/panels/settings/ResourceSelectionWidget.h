#pragma once

#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace mw::presentation {
class ResourceGraphViewSettings;
}

namespace mw::gui {

/// The resources and haul resources a resource graph shows: a check list of all of them by
/// name, where a tick on a selected entry applies to the whole selection; "Select all" and
/// "Clear selection" tick or clear every entry. Opens no transaction of its own: it edits
/// inside the object dialog's. Does not take ownership.
class ResourceSelectionWidget : public QWidget {
    Q_OBJECT

public:
    ResourceSelectionWidget(presentation::ResourceGraphViewSettings& settings, QWidget* parent);

    /// Refills the list.
    void Update();
    /// Shows every listed object (true) or none.
    void SetAll(bool on);

    QListWidget& GetList() const { return *m_list; }

private:
    void OnItemChanged(QListWidgetItem* item);

    presentation::ResourceGraphViewSettings* m_settings;
    QListWidget* m_list;
};

}  // namespace mw::gui
