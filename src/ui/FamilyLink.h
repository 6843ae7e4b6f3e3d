// Messages between the programs of the family. Each running member listens on
// a local socket named after its key name, in a folder only this user can
// enter; the hub, when it hosts a member, listens for it on "<hub>.<member>"
// and hands the message on. A message is one frame of FamilyMessages.h; the
// receiver answers each frame it handled, and the sender waits for that
// answer, a bounded time, as if the call were synchronous.
#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/FamilyMessages.h"

class QLocalServer;
class QLocalSocket;

namespace lumenprobe::ui {

// "Kalvenhart" in the user's runtime folder (XDG_RUNTIME_DIR) or, where there
// is none of this user's own, "Kalvenhart-<uid>" in the temporary folder;
// made with mode 0700 when missing. Empty unless it is a real folder of this
// user that nobody else may enter: a shared folder is never used.
QString FamilySocketFolder();
QString MemberSocketPath(const QString& folder, int index);
// A member the hub hosts, reached through the hub.
QString HostedSocketPath(const QString& folder, int index);

// The program file a member recorded as "Path" under its key, from the
// user's settings or, only when the user has no settings of that member, the
// system's. `exists` when the path names an existing file.
struct SiblingPath {
    QString path;
    bool exists = false;
};
SiblingPath findSiblingPath(int index);

// The user at the other end of a local socket; -1 when it cannot be told.
qint64 PeerUid(qintptr socketDescriptor);

struct FamilyTimeouts {
    int frameMs = 2000;  // a connection's next frame must arrive whole within this
    int replyMs = 5000;  // the receiver's answer to a frame sent
    int startMs = 5000;  // a started member's socket to appear
};

class FamilyLink : public QObject {
    Q_OBJECT
public:
    explicit FamilyLink(QObject* parent = nullptr);
    ~FamilyLink() override;

    // Listens as that member. False without a socket folder or when another
    // program already listens there.
    bool Listen(int ownIndex);
    void StopListening();
    bool IsListening() const;
    QString ListeningPath() const;
    // Told each frame that arrived whole from a connection of this user.
    std::function<void(const SiblingRecord&)> onMessage;

    // A block (command 1) or a further block (command 4) with its row text:
    // true when the member was found (started first when it is not running and
    // mayLaunch is set) and answered the message.
    bool sendToSibling(int index, std::string_view text, bool isFollowUp, bool mayLaunch,
                       std::span<const std::uint8_t> data);
    bool SendRecord(int index, const SiblingRecord& record, bool mayLaunch);

    FamilyTimeouts timeouts;
    // Connections are taken from this user only (this program's by default).
    void SetTrustedUid(uid_t uid) { trustedUid_ = uid; }
    uid_t TrustedUid() const { return trustedUid_; }
    // The process id of the member last started, 0 before any.
    qint64 LastStartedPid() const { return lastStartedPid_; }
    int OpenConnections() const { return openConnections_; }

private:
    friend class FamilyConnection;
    // A connected socket of the member, found directly or inside the hub,
    // or started when allowed; none when it cannot be reached.
    std::unique_ptr<QLocalSocket> FindMember(int index, bool mayLaunch);
    std::unique_ptr<QLocalSocket> StartMember(int index, const QString& folder);
    void AcceptConnections();

    QLocalServer* server_ = nullptr;
    uid_t trustedUid_;
    qint64 lastStartedPid_ = 0;
    int openConnections_ = 0;
};

}  // namespace lumenprobe::ui
