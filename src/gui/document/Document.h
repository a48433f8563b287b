#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "signals/Signal.h"

namespace mw::serialization {
class StateManager;
}
namespace mw::domain {
class Project;
}
namespace mw::presentation {
class Settings;
}

namespace mw::gui {

/// The open project: owns the state manager with every object of the project. Owned by
/// the main window.
class Document : public QObject, public signals::Observer {
    Q_OBJECT

public:
    /// An empty `fileName` creates a new project.
    explicit Document(const QString& fileName, bool readOnly = false);
    ~Document() override;

    domain::Project* GetProject() const { return m_project; }
    presentation::Settings* GetSettings() const { return m_settings; }
    serialization::StateManager& GetStateManager() const { return *m_stateManager; }
    const QString& GetFileName() const { return m_fileName; }
    bool IsReadOnly() const { return m_readOnly; }

Q_SIGNALS:
    /// After the outermost transaction ends, committed or rolled back.
    void Modified();

private:
    void InitializeNewProject(domain::Project& project);

    std::unique_ptr<serialization::StateManager> m_stateManager;
    domain::Project* m_project = nullptr;
    presentation::Settings* m_settings = nullptr;
    QString m_fileName;
    bool m_readOnly = false;
};

}  // namespace mw::gui
