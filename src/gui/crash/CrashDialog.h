#pragma once

#include <QDialog>
#include <QJsonObject>
#include <QLockFile>
#include <QUrl>

#include <memory>

#include "gui/crash/CrashStore.h"
#include "gui/crash/ReportUploader.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace mw::gui {

/// Offers one crash report: send it, discard it or decide later. Holds the review lock of
/// the crash store while it lives.
class CrashDialog : public QDialog {
    Q_OBJECT

public:
    CrashDialog(const CrashReport& report, const QUrl& uploadUrl, std::unique_ptr<QLockFile> reviewLock,
                QWidget* parent = nullptr);
    ~CrashDialog() override;

    /// Send.
    void accept() override;
    /// Later, Cancel during an upload, Escape and closing the window.
    void reject() override;

private:
    void Discard();
    void OnUploadFinished(bool success, const QString& details);
    void OnUploadProgress(qint64 sent, qint64 total);
    void SetUploading(bool on);

    QString m_reportFolder;
    QJsonObject m_event;
    QUrl m_uploadUrl;
    std::unique_ptr<QLockFile> m_reviewLock;
    ReportUploader m_uploader;
    bool m_uploading = false;
    QWidget* m_questionPanel = nullptr;
    QLabel* m_statusLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_laterButton = nullptr;
    QPushButton* m_discardButton = nullptr;
};

/// Offers the newest pending crash report in a non-modal dialog when this build has an
/// endpoint and no other process reviews the store.
void ShowPendingCrashReport(QWidget* parent);
/// The same with the upload address given.
void ShowPendingCrashReport(QWidget* parent, const QUrl& uploadUrl);

}  // namespace mw::gui
