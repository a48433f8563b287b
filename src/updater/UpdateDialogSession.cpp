// The conversation with the running application, the installation and the relaunch.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Signature.h"
#include "updater/BuildSettings.h"
#include "updater/Installer.h"
#include "updater/Signature.h"
#include "updater/UpdateDialog.h"
#include "utils/Log.h"

namespace mw::updater {

namespace {

constexpr qint64 kMaximumAnswerSize = 65536;
constexpr std::chrono::seconds kExitWait(30);
constexpr int kExitPollInterval = 100;

UpdateDialog::ExitWaitClock g_exitWaitClock = nullptr;

std::chrono::steady_clock::time_point ExitWaitNow()
{
    return g_exitWaitClock != nullptr ? g_exitWaitClock() : std::chrono::steady_clock::now();
}

QString Tr(const char* text)
{
    return QCoreApplication::translate("UpdateDialog", text);
}

}  // namespace

void UpdateDialog::SetExitWaitClock(ExitWaitClock clock)
{
    g_exitWaitClock = clock;
}

void UpdateDialog::RequestApplicationClose()
{
    if (m_socket == nullptr || m_socket->state() != QLocalSocket::ConnectedState) {
        ShowError(Tr("Cannot contact the running application."));
        return;
    }
    m_awaitingReply = true;
    m_cancelButton->setEnabled(false);
    m_socket->write("prepare\n");
    m_socket->flush();
    hide();
}

void UpdateDialog::OnApplicationReply()
{
    if (m_socket->bytesAvailable() > kMaximumAnswerSize) {
        ShowError(Tr("Invalid application response."));
        m_socket->abort();
        return;
    }
    if (!m_socket->canReadLine()) {
        return;
    }
    if (!m_awaitingReply) {
        ShowError(Tr("Unexpected application response."));
        m_socket->abort();
        return;
    }
    m_awaitingReply = false;
    const QJsonObject answer = QJsonDocument::fromJson(m_socket->readLine(kMaximumAnswerSize + 1)).object();
    const QString status = answer.value(QLatin1String("status")).toString();
    if (status == QLatin1String("approved")) {
        m_reopenPath = answer.value(QLatin1String("reopen")).toString();
        m_waitingForExit = true;
        m_exitWaitStart = ExitWaitNow();
        show();
        WaitForApplicationExit();
    } else if (status == QLatin1String("canceled")) {
        ShowError(Tr("Marlowen is still open. No update was installed."), Tr("<b>Update canceled</b>"));
    } else {
        ShowError(Tr("Invalid application response."));
    }
}

void UpdateDialog::OnSocketError()
{
    if (m_waitingForExit) {
        return;
    }
    ShowError(Tr("Cannot contact the running application."));
}

void UpdateDialog::WaitForApplicationExit()
{
    if (!m_waitingForExit || m_installing) {
        return;
    }
    if (m_parentProcess.HasExited()) {
        RunInstaller();
        return;
    }
    if (ExitWaitNow() - m_exitWaitStart >= kExitWait) {
        ShowError(Tr("The application has not exited. Installation was canceled."));
        return;
    }
    SetStatus(Tr("<b>Installing update...</b>"), Tr("Waiting for Marlowen to exit..."), true);
    QTimer::singleShot(kExitPollInterval, this, &UpdateDialog::WaitForApplicationExit);
}

void UpdateDialog::RunInstaller()
{
    m_installerLock = platform::OpenWithoutLinks(m_installerFile.fileName().toStdString());
    if (m_installerLock < 0) {
        ShowError(Tr("Cannot lock the verified installer."));
        return;
    }
    const auto key = platform::ReadKeyFile(GetTrustedKeyFile().toStdString());
    const platform::SignatureExpectation expectation{key.value_or(std::string()), kProductName, kPublisher,
                                                     m_manifest.version.toStdString()};
    if (!key || !platform::VerifySignedDescriptor(m_installerLock, expectation)) {
        ShowError(Tr("Installer verification failed."));
        return;
    }
    // The installation tree: the folder above the one that holds the application.
    const QString target = QFileInfo(QFileInfo(m_appPath).absolutePath()).absolutePath();
    // Elevated, the installed updater runs: it lies in a folder the user may not write.
    const QString installedUpdater =
        QDir(QFileInfo(m_appPath).absolutePath()).filePath(QLatin1String(kUpdaterFileName));
    m_installerProcess =
        StartInstallMode(m_installerLock, m_installerFile.fileName(), target, m_manifest.version, installedUpdater, this);
    if (m_installerProcess == nullptr) {
        ShowFinished(Tr("Installation was canceled or could not start. You can open Marlowen again."));
        return;
    }
    m_installing = true;
    SetStatus(Tr("<b>Installing update...</b>"), QString(), true);
    connect(m_installerProcess, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus exitStatus) {
        OnInstallerFinished(GetInstallStatus(*m_installerProcess, exitCode, exitStatus));
    });
}

void UpdateDialog::OnInstallerFinished(quint32 exitCode)
{
    m_installing = false;
    m_waitingForExit = false;
    MW_LOG(utils::Severity::Info) << "Installation ended: status=" << exitCode;
    if (exitCode == kInstallDone) {
        if (VerifySignedFile(m_appPath, m_manifest.version)) {
            ShowFinished(Tr("The update was installed successfully."));
        } else {
            ShowError(
                Tr("Installation finished but the installed application failed verification. Run the installer manually."));
        }
    } else if (exitCode == kInstallCancelled) {
        ShowFinished(Tr("Installation was canceled. You can open Marlowen again."));
    } else {
        ShowFinished(Tr("Installation did not complete (error %1). You can try opening Marlowen.").arg(exitCode));
    }
}

void UpdateDialog::OpenApplication()
{
    if (!VerifySignedFile(m_appPath, m_manifest.version) && !VerifySignedFile(m_appPath, m_version)) {
        ShowError(Tr("The installed application failed signature verification. Run the installer manually."));
        return;
    }
    const QStringList arguments = m_reopenPath.isEmpty() ? QStringList() : QStringList{m_reopenPath};
    if (QProcess::startDetached(m_appPath, arguments)) {
        reject();
    } else {
        ShowError(Tr("Cannot start Marlowen. Open it from the Start menu."));
    }
}

}  // namespace mw::updater
