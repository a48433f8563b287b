#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

class QLocalServer;
class QTimer;

namespace mw::gui {

/// Receives the files the Tavrik office software hands over on a local socket, by default
/// "tavrikproject": copies each into a folder of its own, asks which project takes it once
/// no modal window is open, and runs the main window's import on the copy. Nothing is
/// answered on the socket; requests are read without blocking the window.
class Server : public QObject {
    Q_OBJECT

public:
    /// Starts listening on `name`, a socket in the temporary folder; the main window makes
    /// one with the default name, with itself as parent.
    explicit Server(QObject* parent, const QString& name = QStringLiteral("tavrikproject"));
    /// The copies go with their folder.
    ~Server() override;

private:
    /// Reads the request of one connection as it comes, within a time and a size bound.
    void OnNewConnection();
    /// Takes one request: "ImportTavrikOfficeData", one separator and the file's path.
    void OnRequest(const QByteArray& request);
    /// Asks for the project that takes the last copy, then imports it there; waits while a
    /// modal window is open, whose input closing it would throw away.
    void Import();

    QTimer* m_timer = nullptr;
    QLocalServer* m_server = nullptr;
    QString m_fileName;
    QTemporaryDir m_temporaryDir;
};

}  // namespace mw::gui
