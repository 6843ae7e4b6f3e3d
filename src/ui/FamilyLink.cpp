#include "ui/FamilyLink.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <QtEndian>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace lumenprobe::ui {

namespace {

// More than the family ever opens at once; further ones are closed unread.
constexpr int kMaxConnections = 16;
// Bytes taken from a connection at a time; the rest waits in the system.
constexpr qint64 kReadChunk = 64 * 1024;
// How long a socket that is there may take to accept; a member that is
// running answers at once.
constexpr int kConnectMs = 1000;
constexpr unsigned long kStartPollMs = 50;

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// A folder of this user's own that nobody else may enter. lstat: a link in
// its place could lead anywhere.
bool IsPrivateFolder(const QByteArray& path, bool followLink)
{
    struct stat st {};
    if ((followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString PrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateFolder(native, false) ? path : QString();
}

// Connected, and to a socket of the trusted user; none when nobody listens.
std::unique_ptr<QLocalSocket> ConnectTo(const QString& path, uid_t trustedUid)
{
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(path);
    if (!socket->waitForConnected(kConnectMs)) return {};
    if (PeerUid(socket->socketDescriptor()) != qint64(trustedUid)) return {};
    return socket;
}

// Writes the frame and waits for the receiver's answer, within the time.
bool Deliver(QLocalSocket& socket, const Bytes& frame, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    socket.write(reinterpret_cast<const char*>(frame.data()), qint64(frame.size()));
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    while (socket.bytesAvailable() < qint64(kSiblingReplyBytes))
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))) return false;
    return true;
}

}  // namespace

QString FamilySocketFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && IsPrivateFolder(runtime, true))
        return PrivateFolder(QFile::decodeName(runtime) + QLatin1String("/Kalvenhart"));
    return PrivateFolder(QDir::tempPath() + QLatin1String("/Kalvenhart-") + QString::number(::getuid()));
}

QString MemberSocketPath(const QString& folder, int index)
{
    const std::string key = siblingKeyName(index);
    if (folder.isEmpty() || key.empty()) return {};
    return folder + QLatin1Char('/') + FromStd(key);
}

QString HostedSocketPath(const QString& folder, int index)
{
    const std::string key = siblingKeyName(index);
    if (folder.isEmpty() || key.empty() || index == kSiblingHub) return {};
    return folder + QLatin1Char('/') + FromStd(siblingKeyName(kSiblingHub)) + QLatin1Char('.') + FromStd(key);
}

SiblingPath findSiblingPath(int index)
{
    const SiblingSettingsPath key = siblingKeyPath(index, kSettingsNone);
    if (key.application.empty()) return {};
    // The user's settings of the member, when there are any; a member whose
    // settings are there but hold no path is not looked for anywhere else.
    auto read = [&key](QSettings::Scope scope) -> std::optional<QString> {
        QSettings store(QSettings::NativeFormat, scope, FromStd(key.organisation), FromStd(key.application));
        store.setFallbacksEnabled(false);
        if (scope == QSettings::UserScope && !QFileInfo::exists(store.fileName())) return std::nullopt;
        return store.value(QStringLiteral("Path")).toString();
    };
    SiblingPath found;
    const std::optional<QString> user = read(QSettings::UserScope);
    found.path = user ? *user : read(QSettings::SystemScope).value_or(QString());
    found.exists = !found.path.isEmpty() && QFileInfo(found.path).isFile();
    return found;
}

qint64 PeerUid(qintptr socketDescriptor)
{
    if (socketDescriptor < 0) return -1;
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return -1;
    return qint64(credentials.uid);
}

// ---------------------------------------------------------------- receiving

// One connection to this program: it must bring each frame whole within the
// time, within the size limit, or it is closed.
class FamilyConnection : public QObject {
public:
    FamilyConnection(QLocalSocket* socket, FamilyLink& link) : QObject(&link), link_(link), socket_(socket)
    {
        ++link_.openConnections_;
        socket_->setParent(this);
        // Qt stops reading from the system while this much waits unread.
        socket_->setReadBufferSize(kReadChunk);
        deadline_.setSingleShot(true);
        connect(&deadline_, &QTimer::timeout, this, &FamilyConnection::Drop);
        connect(socket_, &QLocalSocket::readyRead, this, &FamilyConnection::Read);
        connect(socket_, &QLocalSocket::disconnected, this, &FamilyConnection::Drop);
        deadline_.start(link_.timeouts.frameMs);
        Read();
    }
    ~FamilyConnection() override { --link_.openConnections_; }

private:
    void Read()
    {
        if (busy_ || dropped_) return;
        for (;;) {
            const FrameParse frame = ParseSiblingFrame(Span());
            if (frame.status == FrameStatus::TooLarge) return Drop();
            if (frame.status == FrameStatus::Complete) {
                deadline_.stop();
                buffer_.clear();
                Handle(frame.record);
                if (dropped_) return;
                deadline_.start(link_.timeouts.frameMs);
                continue;
            }
            // Only what the frame still needs: its header, then its payload.
            qint64 wanted = qint64(kSiblingHeaderBytes) - buffer_.size();
            if (wanted <= 0) {
                const auto size = qFromLittleEndian<quint32>(buffer_.constData() + 4);
                wanted = qint64(kSiblingHeaderBytes) + qint64(size) - buffer_.size();
            }
            const QByteArray chunk = socket_->read(std::min(wanted, kReadChunk));
            if (chunk.isEmpty()) return;
            buffer_ += chunk;
        }
    }

    void Handle(const SiblingRecord& record)
    {
        // The handler may run an event loop of its own (a load paints its
        // progress): this connection waits meanwhile and may be closed.
        const QPointer<FamilyConnection> self(this);
        busy_ = true;
        if (link_.onMessage) link_.onMessage(record);
        if (!self) return;
        busy_ = false;
        if (dropped_) {
            deleteLater();
            return;
        }
        const Bytes reply = SiblingReply();
        socket_->write(reinterpret_cast<const char*>(reply.data()), qint64(reply.size()));
    }

    void Drop()
    {
        if (dropped_) return;
        dropped_ = true;
        deadline_.stop();
        socket_->abort();
        if (!busy_) deleteLater();
    }

    std::span<const std::uint8_t> Span() const
    {
        return {reinterpret_cast<const std::uint8_t*>(buffer_.constData()), std::size_t(buffer_.size())};
    }

    FamilyLink& link_;
    QLocalSocket* socket_;
    QTimer deadline_;
    QByteArray buffer_;
    bool busy_ = false;
    bool dropped_ = false;
};

FamilyLink::FamilyLink(QObject* parent) : QObject(parent), trustedUid_(::getuid()) {}

FamilyLink::~FamilyLink()
{
    StopListening();
    // The connections, the only children left, count themselves out here
    // while this object is still whole.
    while (!children().isEmpty()) delete children().first();
}

bool FamilyLink::Listen(int ownIndex)
{
    StopListening();
    const QString path = MemberSocketPath(FamilySocketFolder(), ownIndex);
    if (path.isEmpty()) return false;
    // Someone answering there is running already; a socket nobody answers
    // on was left behind by a program that ended without closing it.
    if (ConnectTo(path, trustedUid_)) return false;
    QLocalServer::removeServer(path);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &FamilyLink::AcceptConnections);
    return true;
}

void FamilyLink::StopListening()
{
    delete server_;
    server_ = nullptr;
}

bool FamilyLink::IsListening() const { return server_ && server_->isListening(); }

QString FamilyLink::ListeningPath() const { return server_ ? server_->fullServerName() : QString(); }

void FamilyLink::AcceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (openConnections_ >= kMaxConnections || PeerUid(socket->socketDescriptor()) != qint64(trustedUid_)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new FamilyConnection(socket, *this);
    }
}

// ---------------------------------------------------------------- sending

std::unique_ptr<QLocalSocket> FamilyLink::FindMember(int index, bool mayLaunch)
{
    if (!IsSiblingIndex(index)) return {};
    const QString folder = FamilySocketFolder();
    if (folder.isEmpty()) return {};
    // A member the hub hosts is reached through the hub; one it does not host
    // may still run on its own.
    if (index != kSiblingHub && ConnectTo(MemberSocketPath(folder, kSiblingHub), trustedUid_))
        if (auto hosted = ConnectTo(HostedSocketPath(folder, index), trustedUid_)) return hosted;
    if (auto own = ConnectTo(MemberSocketPath(folder, index), trustedUid_)) return own;
    if (!mayLaunch) return {};
    return StartMember(index, folder);
}

std::unique_ptr<QLocalSocket> FamilyLink::StartMember(int index, const QString& folder)
{
    const SiblingPath program = findSiblingPath(index);
    if (!program.exists) return {};
    // The program itself, no shell and no command line to split: a path
    // with blanks or shell characters is just a path.
    QProcess process;
    process.setProgram(program.path);
    process.setArguments({});
    process.setWorkingDirectory(QFileInfo(program.path).absolutePath());
    qint64 pid = 0;
    if (!process.startDetached(&pid)) return {};
    lastStartedPid_ = pid;
    const QDeadlineTimer deadline(timeouts.startMs);
    for (;;) {
        if (auto socket = ConnectTo(MemberSocketPath(folder, index), trustedUid_)) return socket;
        if (deadline.hasExpired()) return {};
        QThread::msleep(std::min<unsigned long>(kStartPollMs, std::max<qint64>(1, deadline.remainingTime())));
    }
}

bool FamilyLink::SendRecord(int index, const SiblingRecord& record, bool mayLaunch)
{
    if (record.payload.size() > kMaxSiblingPayloadBytes) return false;
    const std::unique_ptr<QLocalSocket> socket = FindMember(index, mayLaunch);
    if (!socket) return false;
    const bool delivered = Deliver(*socket, EncodeSiblingFrame(record), timeouts.replyMs);
    socket->abort();
    return delivered;
}

bool FamilyLink::sendToSibling(int index, std::string_view text, bool isFollowUp, bool mayLaunch,
                               std::span<const std::uint8_t> data)
{
    return SendRecord(index, MakeBlockRecord(text, data, isFollowUp), mayLaunch);
}

}  // namespace lumenprobe::ui
