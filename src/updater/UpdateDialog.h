#pragma once

#include <chrono>
#include <memory>

#include <QDialog>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "platform/Process.h"
#include "updater/Manifest.h"

class QDialogButtonBox;
class QLabel;
class QLocalSocket;
class QNetworkAccessManager;
class QNetworkReply;
class QProcess;
class QProgressBar;
class QPushButton;

namespace mw::updater {

class DownloadWriter;

/// The updater's only window and the owner of one update run: it checks that it was started
/// by the signed application, checks for an update, downloads and verifies it, has the
/// application close and installs it. Every way out goes through reject().
class UpdateDialog : public QDialog {
    Q_OBJECT

public:
    UpdateDialog(const QString& channel, const QString& version, const QString& appPath, const QString& ipcSession,
                 quint32 parentPid, bool silent);
    ~UpdateDialog() override;

    /// Shows `title` and `detail` when non-empty, the busy indicator when `busy`; hides the
    /// download progress.
    void SetStatus(const QString& title, const QString& detail, bool busy);
    /// The error screen; "Close updater" ends the program.
    void ShowError(const QString& message, const QString& title = QString());
    void ShowUpToDate();
    void ShowUpdateAvailable();
    void ShowFinished(const QString& message);
    /// Ends the program unless the application is exiting or the installation runs.
    void reject() override;

    /// The clock that times the wait for the application's exit (30 s).
    using ExitWaitClock = std::chrono::steady_clock::time_point (*)();
    /// Replaces that clock; null restores the steady clock. Tests use it to pass the wait's
    /// end without waiting.
    static void SetExitWaitClock(ExitWaitClock clock);

private:
    void CheckForUpdates();
    void OnManifestData();
    void OnManifestReply();
    void OnCheckFailed(const QString& message);
    void StartDownload();
    void OnDownloadData();
    void OnDownloadFinished();
    QNetworkReply* Get(const QString& url, qint64 readBufferSize);
    void SetCancelButton(const QString& text, int role);
    void SetActionVisible(bool shown);
    void SetProgress(qint64 position);

    void RequestApplicationClose();
    void OnApplicationReply();
    void OnSocketError();
    void WaitForApplicationExit();
    void RunInstaller();
    void OnInstallerFinished(quint32 exitCode);
    void OpenApplication();

    QString m_channel;
    QString m_version;
    QString m_appPath;
    QString m_ipcSession;
    QString m_reopenPath;
    bool m_silent = false;
    bool m_installing = false;
    bool m_waitingForExit = false;
    bool m_awaitingReply = false;
    UpdateManifest m_manifest;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_detailLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QPushButton* m_actionButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QLocalSocket* m_socket = nullptr;
    QTemporaryDir m_tempDir;
    QFile m_installerFile;
    std::unique_ptr<DownloadWriter> m_writer;
    /// When the application approved closing: the exit wait runs from here.
    std::chrono::steady_clock::time_point m_exitWaitStart;
    platform::ProcessHandle m_parentProcess;
    /// The install mode's process, a child of the dialog.
    QProcess* m_installerProcess = nullptr;
    /// The verified package, open from the first check to the dialog's end.
    int m_installerLock = -1;
};

}  // namespace mw::updater
