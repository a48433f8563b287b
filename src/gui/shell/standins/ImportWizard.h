#pragma once

#include <QStringList>
#include <QWizard>

namespace mw::gui {

/// Stand-in for the import wizard until it lands: takes the files as the wizard will and,
/// run, says that importing is not available yet.
class ImportWizard : public QWizard {
public:
    /// Asks for the files in the "Import" file dialog first.
    explicit ImportWizard(QWidget* parent);
    /// Throws utils::UserCancelledException for an empty list.
    ImportWizard(const QStringList& files, QWidget* parent);

    /// Throws gui::Exception "Importing is not available yet.": nothing is imported.
    int exec() override;
};

}  // namespace mw::gui
