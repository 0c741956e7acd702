#include "gui/platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

namespace {

// A request is this tag, the payload's length (4 bytes, big-endian) and the
// arguments in UTF-8, each ended by a NUL, which no path holds. The running
// window answers with the answer tag once it has them.
const QByteArray RequestTag = QByteArrayLiteral("FWA1");
const QByteArray AnswerTag = QByteArrayLiteral("FWOK");
constexpr qsizetype HeaderSize = 8;
// Far more than any command line holds; a longer request is no start's.
constexpr quint32 PayloadLimit = 16 * 1024 * 1024;

QByteArray EncodeRequest(const QStringList& arguments)
{
    QByteArray payload;
    for (const QString& argument : arguments)
        payload += argument.toUtf8() + '\0';
    QByteArray message = RequestTag;
    char length[4];
    qToBigEndian(quint32(payload.size()), length);
    message.append(length, 4);
    return message + payload;
}

} // namespace

SingleInstance::SingleInstance(const QString& serverName, QObject* parent) : QObject(parent), m_serverName(serverName)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::ServerNameFor(const QString& programDirectory, bool portable)
{
    QString name = QStringLiteral("framewright");
    if (portable) {
        const QString canonical = QDir(programDirectory).canonicalPath();
        const QByteArray key = (canonical.isEmpty() ? programDirectory : canonical).toUtf8();
        name += u'-' + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    }
    // The runtime folder is the user's alone (Qt makes it, mode 0700, when
    // the session has none); a pipe name carries the user instead.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir().mkpath(runtime))
        return QDir(runtime).filePath(name);
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return name + u'-' + user;
}

QStringList SingleInstance::AbsoluteArguments(const QStringList& arguments, const QString& workingFolder)
{
    const QDir folder(workingFolder);
    QStringList absolute;
    for (const QString& argument : arguments) {
        if (!argument.isEmpty())
            absolute << QDir::cleanPath(folder.absoluteFilePath(argument));
    }
    return absolute;
}

void SingleInstance::offer(const QStringList& arguments)
{
    m_decided = false;
    m_message = EncodeRequest(arguments);
    m_client = new QLocalSocket(this);
    m_answerTimer = new QTimer(this);
    m_answerTimer->setSingleShot(true);
    connect(m_answerTimer, &QTimer::timeout, this, &SingleInstance::noAnswer);
    connect(m_client, &QLocalSocket::connected, this, &SingleInstance::connected);
    connect(m_client, &QLocalSocket::errorOccurred, this, &SingleInstance::noAnswer);
    connect(m_client, &QLocalSocket::disconnected, this, &SingleInstance::noAnswer);
    connect(m_client, &QLocalSocket::readyRead, this, [this] {
        if (!m_decided && answered())
            takeAnswer();
    });
    m_answerTimer->start(m_answerTimeoutMs);
    m_client->connectToServer(m_serverName);
}

void SingleInstance::connected()
{
    if (!m_decided)
        m_client->write(m_message);
}

bool SingleInstance::answered() const
{
    return m_client->bytesAvailable() >= AnswerTag.size() && m_client->peek(AnswerTag.size()) == AnswerTag;
}

void SingleInstance::takeAnswer()
{
    m_decided = true;
    m_answerTimer->stop();
    m_client->disconnectFromServer();
    emit handedOver();
}

void SingleInstance::noAnswer()
{
    if (m_decided)
        return;
    // The window may answer and hang up at once: its answer still counts.
    if (answered()) {
        takeAnswer();
        return;
    }
    m_decided = true;
    m_answerTimer->stop();
    // Nothing more is heard from this socket, whatever arrives late.
    m_client->disconnect(this);
    m_client->abort();
    m_client->deleteLater();
    m_client = nullptr;
    serve();
    emit standsAlone();
}

bool SingleInstance::isServing() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::serve()
{
    if (isServing())
        return true;
    if (!m_server) {
        m_server = new QLocalServer(this);
#ifdef Q_OS_WIN
        // A pipe name is seen by every user: the pipe itself admits this one
        // alone. On Unix the socket lies in the user's own folder, and is
        // bound in place, so that a name taken by a running window is never
        // taken from it.
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    }
    if (m_server->listen(m_serverName))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // The name is taken: by a running window, or by the socket a copy that
    // crashed left behind, which nobody answers on.
    QLocalSocket probe;
    probe.connectToServer(m_serverName);
    if (probe.waitForConnected(1000))
        return false;
    QLocalServer::removeServer(m_serverName);
    return m_server->listen(m_serverName);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // A start that never finishes its request is let go.
        QTimer::singleShot(10000, socket, [socket] { socket->abort(); });
    }
}

void SingleInstance::readRequest(QLocalSocket* socket)
{
    if (socket->bytesAvailable() < HeaderSize)
        return;
    const QByteArray header = socket->peek(HeaderSize);
    const quint32 length = qFromBigEndian<quint32>(header.constData() + RequestTag.size());
    if (!header.startsWith(RequestTag) || length > PayloadLimit) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < HeaderSize + qint64(length))
        return;
    socket->skip(HeaderSize);
    const QByteArray payload = socket->read(length);
    QStringList arguments;
    for (const QByteArray& argument : payload.split('\0')) {
        if (!argument.isEmpty())
            arguments << QString::fromUtf8(argument);
    }
    // Disconnected before the answer, so that the request is read only once.
    socket->disconnect(this);
    emit argumentsArrived(arguments);
    socket->write(AnswerTag);
    socket->disconnectFromServer();
}
