#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QTimer;

// Keeps one window per user (per program directory for a portable copy):
// a start that finds a window already running hands its arguments to it
// over a local socket and ends once that window has said it has them. The
// window that runs first serves the socket and reports each later start's
// arguments. A copy that crashed leaves its socket behind; the next start
// finds nobody answering there and takes the name over. Whatever goes
// wrong on the way, the start opens its own window: no file is lost.
class SingleInstance final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)

public:
    // `serverName` is where the running window listens: a full path on
    // Unix, a pipe name on Windows.
    explicit SingleInstance(const QString& serverName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // The name for the program directory `programDirectory`: in the user's
    // runtime folder, which only this user may enter (or, where the session
    // has no such folder, a private one of the user's under the temporary
    // folder; empty when neither can be had). An installed program has one
    // name per user; each portable copy one of its own.
    static QString ServerNameFor(const QString& programDirectory, bool portable);

    // Offers `arguments` to a running window. Ends in exactly one of
    // handedOver() and standsAlone(), after this has returned or within it.
    // On Unix only a socket of this user's, in a folder that nobody else may
    // write to, is offered anything, and only when the window behind it runs
    // as this user; a name in any other folder is neither offered to nor
    // served, and the start stands alone.
    void offer(const QStringList& arguments);
    // Serves the name, taking over a socket that nobody answers on; false
    // when another copy serves it (or it cannot be served at all).
    bool serve();
    bool isServing() const;

    // How long a start waits for the running window's answer.
    void setAnswerTimeout(int milliseconds) { m_answerTimeoutMs = milliseconds; }

    // Arguments given to a start, as this process resolves them: what looks
    // like a path is made absolute against `workingFolder`, since the
    // running window was started from another folder.
    static QStringList AbsoluteArguments(const QStringList& arguments, const QString& workingFolder);

signals:
    // The running window has the arguments; this start may end.
    void handedOver();
    // No window answered: this start opens its own, and serves the name
    // when it could take it.
    void standsAlone();
    // In the running window: a later start's arguments, absolute paths.
    void argumentsArrived(const QStringList& arguments);

private:
    // The name lies where nobody else can put anything.
    bool nameIsSafe() const;
    void connected();
    bool answered() const;
    void takeAnswer();
    void noAnswer();
    void acceptConnections();
    void readRequest(QLocalSocket* socket);

    QString m_serverName;
    QLocalServer* m_server = nullptr;
    QLocalSocket* m_client = nullptr;
    QTimer* m_answerTimer = nullptr;
    QByteArray m_message;
    int m_answerTimeoutMs = 5000;
    bool m_decided = false;
};
