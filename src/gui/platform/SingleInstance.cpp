#include "gui/platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifdef Q_OS_UNIX
// A folder only this user can enter and write to: a folder itself, not a
// link to one, owned by this user, and closed to the group and the world.
// Anybody else who could write there could put a link, or a socket of
// theirs, at the name.
bool IsPrivateFolder(const QString& path)
{
    struct stat status {
    };
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

// A folder of this user's own under the system's temporary folder, for a
// session that has no runtime folder: made private, or found so, or none.
QString PrivateTempFolder()
{
    const QString folder = QDir::tempPath() + QStringLiteral("/framewright-") + QString::number(::geteuid());
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    return IsPrivateFolder(folder) ? folder : QString();
}

enum class Entry { Missing, OwnSocket, Foreign };

// What stands at the name, the entry itself (a link is not followed).
Entry EntryAt(const QString& path)
{
    struct stat status {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ENOENT ? Entry::Missing : Entry::Foreign;
    return S_ISSOCK(status.st_mode) && status.st_uid == ::geteuid() ? Entry::OwnSocket : Entry::Foreign;
}

// True when the process at the other end of a connected local socket runs
// as this user.
bool PeerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}
#endif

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
#ifdef Q_OS_UNIX
    // The runtime folder is the user's alone (Qt makes it, mode 0700, when
    // the session names none). One that is not (Qt gives none then) is
    // replaced by a private folder of this user's; never the shared
    // temporary folder, where anybody could serve the name. Without either,
    // the name is empty: every start opens its own window.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!IsPrivateFolder(folder))
        folder = PrivateTempFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
#else
    // A pipe name carries the user; the pipe admits this user alone.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return name + u'-' + user;
#endif
}

bool SingleInstance::nameIsSafe() const
{
#ifdef Q_OS_UNIX
    return QDir::isAbsolutePath(m_serverName) && IsPrivateFolder(QFileInfo(m_serverName).absolutePath());
#else
    return !m_serverName.isEmpty();
#endif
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
#ifdef Q_OS_UNIX
    // Only a socket of this user's in a folder of this user's is a window of
    // this user's: a link there, or anything else, is never followed.
    if (!nameIsSafe() || EntryAt(m_serverName) != Entry::OwnSocket) {
        QTimer::singleShot(0, this, &SingleInstance::noAnswer);
        return;
    }
#endif
    m_client->connectToServer(m_serverName);
}

void SingleInstance::connected()
{
    if (m_decided)
        return;
#ifdef Q_OS_UNIX
    if (!PeerIsThisUser(m_client->socketDescriptor())) {
        noAnswer();
        return;
    }
#endif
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
    if (!nameIsSafe())
        return false;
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
#ifdef Q_OS_UNIX
    // In this user's own folder whatever is not this user's socket (a link,
    // a pipe, a file) is put aside unread.
    if (EntryAt(m_serverName) != Entry::OwnSocket) {
        QFile::remove(m_serverName);
        return m_server->listen(m_serverName);
    }
#endif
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
#ifdef Q_OS_UNIX
        // Files are taken from this user's starts alone.
        if (!PeerIsThisUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
#endif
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
