#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

class QLocalServer;
class QTimer;

namespace mw::gui {

/// Receives the files the Tavrik office software hands over on the local socket
/// "tavrikproject": copies each into a folder of its own, asks which project takes it and
/// runs the main window's import on the copy. Nothing is answered on the socket.
class Server : public QObject {
    Q_OBJECT

public:
    /// Starts listening; the main window makes one, with itself as parent.
    explicit Server(QObject* parent);
    /// The copies go with their folder.
    ~Server() override;

private:
    /// Takes one request: "ImportTavrikOfficeData", one separator and the file's path.
    void OnNewConnection();
    /// Asks for the project that takes the last copy, then imports it there.
    void Import();

    QTimer* m_timer = nullptr;
    QLocalServer* m_server = nullptr;
    QString m_fileName;
    QTemporaryDir m_temporaryDir;
};

}  // namespace mw::gui
