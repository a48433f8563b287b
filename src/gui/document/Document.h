#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QObject>
#include <QString>

#include "signals/Signal.h"

class QLockFile;
class QTimer;
template <typename T>
class QFutureWatcher;

namespace mw::serialization {
class Snapshot;
class StateObject;
class StateManager;
}  // namespace mw::serialization
namespace mw::domain {
class Project;
}
namespace mw::presentation {
class Settings;
}

namespace mw::gui {

class BackgroundTaskWatcher;
class PdfRenderManager;
class TileMapRenderManager;
class WmsRenderManager;

/// The open project: owns the state manager with every object of the project, the lock on
/// its file and its auto-save. Created without a parent; owned by the main window.
class Document : public QObject, public signals::Observer {
    Q_OBJECT

public:
    /// Reads a legacy archive into the state manager; `cancel` is raised when the user
    /// cancels. Registered by the legacy import.
    using LegacyImporter = std::function<void(const QString& fileName, serialization::StateManager& stateManager,
                                              const std::atomic_bool& cancel)>;
    /// Imports a Microsoft Project XML file into a new project on the state manager; `cancel`
    /// is raised when the user cancels. Registered by the import.
    using MsProjectImporter = std::function<void(const QString& fileName, serialization::StateManager& stateManager,
                                                 const std::atomic_bool& cancel)>;
    /// Writes the project to a Microsoft Project XML file. Registered by the export.
    using MsProjectExporter = std::function<void(const domain::Project& project, const QString& fileName)>;

    /// Who holds the lock of a project file: the owner of the lock file, the host its
    /// holder wrote into it (empty when it names none) and when it was written.
    struct LockHolder {
        QString user;
        QString host;
        QDateTime since;
    };

    /// An empty `fileName` creates a new project; otherwise the file is opened under its
    /// absolute name. `readOnly` opens it without a lock and never writes back to that name.
    explicit Document(const QString& fileName, bool readOnly = false);
    /// Waits for a running auto-save first, so that no auto-save file outlives a normal close.
    ~Document() override;

    /// Reads a project file of any container into a new state manager. `readOnly` may be
    /// null; otherwise it becomes true when the file must not be written back.
    static std::unique_ptr<serialization::StateManager> MakeStateManager(const QString& fileName, bool* readOnly);
    /// A new, unnamed project whose content comes from a template file.
    static std::unique_ptr<Document> NewFromTemplate(const QString& fileName);
    /// Reopens an auto-save file as a modified document bearing the file name it stands
    /// for; it takes the lock of that name when it can, so that it saves under its own name.
    static std::unique_ptr<Document> OpenAutoSave(const QString& autoSaveFile);

    /// The name of a project file as the document keeps it: absolute and clean; empty stays
    /// empty.
    static QString MakeAbsoluteName(const QString& fileName);
    /// The holder of the lock file beside `fileName`; none without a lock file.
    static std::optional<LockHolder> FindLockHolder(const QString& fileName);

    /// Hooks of the import and export modules, which sit above this library; empty until
    /// registered.
    static void SetLegacyImporter(LegacyImporter importer);
    static void SetMsProjectImporter(MsProjectImporter importer);
    static void SetMsProjectExporter(MsProjectExporter exporter);

    domain::Project* GetProject() const { return m_project; }
    presentation::Settings* GetSettings() const { return m_settings; }
    serialization::StateManager& GetStateManager() const { return *m_stateManager; }
    const QString& GetFileName() const { return m_fileName; }
    bool IsReadOnly() const { return m_readOnly; }
    /// The history head differs from the one the document was loaded or last saved at.
    bool IsModified() const { return m_modified; }
    /// The repairs and drops that validation made while the file was read, one line each.
    const std::vector<std::string>& GetRepairs() const noexcept { return m_repairs; }
    /// The one message that lists the repairs for the user; empty without repairs.
    QString MakeRepairsMessage() const;
    /// Shows that message in a warning box over the main window, without waiting; nothing
    /// without repairs.
    void ShowRepairs() const;

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    QString GetUndoText() const;

    /// Saves under `fileName` (made absolute), waits for the write, takes over the lock of that name and
    /// marks the document unmodified. Fails inside a transaction.
    void Save(const QString& fileName);

    /// Writes the project to `fileName` as Microsoft Project XML through the registered
    /// exporter, for Save As under "Microsoft Project 2013 XML files"; the document keeps its
    /// own file name, lock and modified state. Fails when no exporter is registered or inside
    /// a transaction; the exporter's errors pass out.
    void ExportMsProjectXml(const QString& fileName) const;

    /// The auto-save file of the current file name.
    QString MakeAutoSaveName() const;
    static QString GetAutoSaveDirectory();
    /// The file name an auto-save file stands for; empty for an unnamed project.
    static QString DecodeAutoSaveName(const QString& autoSaveFile);
    /// Removes the auto-save file of the current name (and the file that keeps the name of
    /// a hashed one) once no auto-save writes any more.
    void RemoveAutoSave();
    /// Starts the auto-save timer when auto-save is on and it is not running yet.
    void ScheduleAutoSave();
    /// Takes new auto-save preferences in at once: a backup that waits for a change comes the
    /// new interval after that change (at once when that has passed), or not at all with
    /// auto-save off. A recovered document's early first backup keeps its time.
    void ApplyAutoSavePreferences();

    /// The renderers of PDF images, tile maps and map-service maps, made on first use and
    /// released before the project's objects.
    PdfRenderManager& GetPdfRenderManager() const;
    TileMapRenderManager& GetTileMapRenderManager() const;
    WmsRenderManager& GetWmsRenderManager() const;

    /// How many auto-saves in a row have failed.
    int GetAutoSaveFailures() const noexcept { return m_autoSaveFailures; }

Q_SIGNALS:
    /// After the outermost transaction ends, committed or rolled back, and after undo/redo.
    void Modified();
    /// Auto-saves failed several times in a row; `message` says why, for the status bar.
    void AutoSaveFailed(const QString& message);

private:
    static void InitializeNewProject(domain::Project& project);
    void ResetHistory();
    void MarkSaved();
    /// What the user expects of a new object: a palette colour, a named default work time,
    /// a tile map covering the project's coordinate system. Inside the creating transaction.
    void ApplyNewObjectDefaults(serialization::StateObject* object);
    void OnHistoryChanged();
    void AutoSave();
    /// Starts the background write; false when a transaction is open and nothing is written.
    bool SaveImpl(const QString& fileName);
    void WaitForWrite();
    void CheckAutoSaveResult();
    /// Counts a failed auto-save; the user hears of the failures that come in a row.
    void CountAutoSaveFailure(const std::exception& error);
    /// Removes the backup a recovered document was read from, unless `replacement` (an
    /// auto-save just written) is that file; the document stops tracking it either way.
    void ReleaseRecoveredBackup(const QString& replacement);

    std::unique_ptr<serialization::StateManager> m_stateManager;
    domain::Project* m_project = nullptr;
    presentation::Settings* m_settings = nullptr;
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
    QFuture<void> m_future;
    /// Shows "Saving..." for the last background write.
    std::unique_ptr<BackgroundTaskWatcher> m_saveWatcher;
    /// The last auto-save whose outcome is not counted yet.
    QFuture<void> m_autoSaveFuture;
    QTimer* m_autoSaveTimer = nullptr;
    /// Since the change that started the auto-save timer.
    QElapsedTimer m_autoSaveWait;
    /// Counts the outcome of an auto-save as soon as it ends.
    QFutureWatcher<void>* m_autoSaveWatcher = nullptr;
    bool m_readOnly = false;
    bool m_modified = false;
    /// A recovered document auto-saves even while it may not write to its own name.
    bool m_recovered = false;
    /// The backup a recovered document was read from, while it is the work's only copy.
    QString m_recoveredBackup;
    /// The file the last auto-save writes.
    QString m_autoSaveTarget;
    /// Between the start of a commit and its changes signal.
    bool m_committing = false;
    /// The history head at load or save; null when no head is the saved state. Compared by
    /// address only: a commit that ends on that address (amend or reuse) clears it.
    const serialization::Snapshot* m_savedHead = nullptr;
    int m_autoSaveFailures = 0;
    std::vector<std::string> m_repairs;
    mutable std::unique_ptr<PdfRenderManager> m_pdfRenderManager;
    mutable std::unique_ptr<TileMapRenderManager> m_tileMapRenderManager;
    mutable std::unique_ptr<WmsRenderManager> m_wmsRenderManager;
};

/// The file's XML root element is "Project": Microsoft Project XML. A compressed file never
/// is, since it is read as plain XML.
bool IsMsProjectXml(const QString& fileName);

}  // namespace mw::gui
