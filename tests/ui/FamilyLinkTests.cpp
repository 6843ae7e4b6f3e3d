// Messages between the programs of the family over their local sockets: the
// viewer as receiver (a second instance, blocks, bad connections) and as
// sender (screens to members played by the test, members started on demand),
// all in a runtime folder of the test's own.
#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "TestSupport.h"
#include "document/BlockTypes.h"
#include "document/SpectrumFile.h"
#include "platform/FamilyMessages.h"
#include "ui/FamilyLink.h"
#include "ui/FileWindow.h"
#include "ui/MainWindow.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;
using lumenprobe::test::Filler;
using lumenprobe::test::Header;
using lumenprobe::test::Le16;
using lumenprobe::test::Le32;
using lumenprobe::test::TapRecord;
using lumenprobe::test::operator+;

namespace {

// A member of the family played by the test: it listens on a socket in a
// thread of its own (the sender blocks until it answers), keeps every frame
// it gets and answers each, as a member does.
class FakeMember {
public:
    explicit FakeMember(const QString& path) : path_(path)
    {
        thread_.reset(QThread::create([this] { Run(); }));
        thread_->start();
        const QDeadlineTimer deadline(5000);
        while (!listening_ && !failed_ && !deadline.hasExpired()) QThread::msleep(5);
    }
    ~FakeMember()
    {
        stop_ = true;
        thread_->wait(5000);
    }
    bool Listening() const { return listening_; }
    int Connections() const { return connections_; }
    std::vector<Bytes> Frames() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }

private:
    void Run()
    {
        QLocalServer server;
        QLocalServer::removeServer(path_);
        if (!server.listen(path_)) {
            failed_ = true;
            return;
        }
        listening_ = true;
        while (!stop_) {
            if (!server.waitForNewConnection(20)) continue;
            const std::unique_ptr<QLocalSocket> socket(server.nextPendingConnection());
            ++connections_;
            Bytes received;
            const QDeadlineTimer idle(3000);
            while (!stop_ && !idle.hasExpired() && socket->state() == QLocalSocket::ConnectedState) {
                if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(20)) continue;
                const QByteArray chunk = socket->readAll();
                received.insert(received.end(), chunk.begin(), chunk.end());
                for (FrameParse f = ParseSiblingFrame(received); f.status == FrameStatus::Complete;
                     f = ParseSiblingFrame(received)) {
                    {
                        const std::lock_guard<std::mutex> lock(mutex_);
                        frames_.emplace_back(received.begin(), received.begin() + std::ptrdiff_t(f.frameBytes));
                    }
                    received.erase(received.begin(), received.begin() + std::ptrdiff_t(f.frameBytes));
                    const Bytes reply = SiblingReply();
                    socket->write(reinterpret_cast<const char*>(reply.data()), qint64(reply.size()));
                    socket->waitForBytesWritten(1000);
                }
            }
        }
    }

    QString path_;
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> listening_ = false, failed_ = false, stop_ = false;
    std::atomic<int> connections_ = 0;
    mutable std::mutex mutex_;
    std::vector<Bytes> frames_;
};

Bytes ScreenBytes(std::size_t size)
{
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(i * 7 + i / 256);
    return b;
}

// The row text a program sends with a block of that kind and these bytes.
std::string RowTextOf(int kind, std::span<const std::uint8_t> bytes)
{
    TSpectrumFile doc;
    doc.AddBlock(kind, {}, false, 0, std::int64_t(bytes.size()), BlockData::Copy(bytes));
    return doc.GetRowText(0);
}

Bytes ToBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }

// A tar archive of one member, as the archive readers take it: a 512-byte
// ustar header (octal fields, and a checksum over the header taken with its
// own field as blanks), the member padded to 512 bytes, two empty blocks.
Bytes TarOf(const std::string& name, const Bytes& member)
{
    Bytes header(512, 0);
    auto put = [&header](std::size_t at, const std::string& text) {
        std::copy(text.begin(), text.end(), header.begin() + std::ptrdiff_t(at));
    };
    auto octal = [](std::size_t value, int digits) {
        char text[32];
        std::snprintf(text, sizeof text, "%0*zo", digits, value);
        return std::string(text);
    };
    put(0, name);
    put(100, octal(0644, 7));           // mode
    put(108, octal(0, 7));              // uid
    put(116, octal(0, 7));              // gid
    put(124, octal(member.size(), 11)); // size
    put(136, octal(0, 11));             // mtime
    put(148, "        ");               // checksum, as blanks while summing
    header[156] = '0';                  // a regular file
    put(257, "ustar");
    put(263, "00");
    unsigned sum = 0;
    for (const std::uint8_t b : header) sum += b;
    put(148, octal(sum, 6));
    header[154] = 0;
    header[155] = ' ';
    Bytes tar = header + member;
    tar.resize(512 + (member.size() + 511) / 512 * 512 + 1024, 0);
    return tar;
}

// A member's "Path" as it writes it, in the settings of that scope.
void WriteMemberPath(int index, QSettings::Scope scope, const QString& path)
{
    const SiblingSettingsPath key = siblingKeyPath(index, kSettingsNone);
    QSettings store(QSettings::NativeFormat, scope, QString::fromStdString(key.organisation),
                    QString::fromStdString(key.application));
    if (path.isEmpty())
        store.setValue(QStringLiteral("Other"), 1);
    else
        store.setValue(QStringLiteral("Path"), path);
    store.sync();
}

void RemoveMemberSettings(int index, QSettings::Scope scope)
{
    const SiblingSettingsPath key = siblingKeyPath(index, kSettingsNone);
    QSettings store(QSettings::NativeFormat, scope, QString::fromStdString(key.organisation),
                    QString::fromStdString(key.application));
    QFile::remove(store.fileName());
}

}  // namespace

class FamilyLinkTests : public QObject {
    Q_OBJECT

private:
    QTemporaryDir runtime_, files_;
    QByteArray savedRuntime_;
    QStringList messages_;

    QString Folder() const { return FamilySocketFolder(); }

    QString Write(const QString& name, const Bytes& bytes)
    {
        const QString path = files_.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write fixture");
        f.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        return path;
    }

    std::unique_ptr<Tmainform> MakeWindow()
    {
        auto w = std::make_unique<Tmainform>();
        w->showMessage = [this](const QString& m) { messages_.append(m); };
        w->askQuestion = [](const QString&) { return Answer::Yes; };
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
        w->FirstActivation();
        // Short, so a member that does not answer fails the test quickly.
        w->Family()->timeouts = {500, 3000, 300};
        return w;
    }

    // Shows a screen sent as a block, as another program would send it.
    static void ShowSentScreen(Tmainform& w, int kind, const Bytes& bytes)
    {
        w.HandleCopyData(MakeBlockRecord(RowTextOf(kind, bytes), bytes, false));
    }

    static QProcessEnvironment ChildEnvironment(const QString& runtime, const QString& home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("HOME"), home);
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(runtime_.isValid() && files_.isValid());
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }
    void cleanupTestCase()
    {
        if (savedRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime_);
    }
    void init() { messages_.clear(); }

    // ------------------------------------------------------------ the folder

    void socketsLiveInAPrivateFolderOfTheUser()
    {
        const QString folder = Folder();
        QCOMPARE(folder, runtime_.filePath(QStringLiteral("Kalvenhart")));
        QCOMPARE(QFileInfo(folder).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());
        QCOMPARE(MemberSocketPath(folder, kSiblingFenwright), folder + QStringLiteral("/Fenwright_Second_Edition"));
        QCOMPARE(HostedSocketPath(folder, kSiblingQuillerbright), folder + QStringLiteral("/Hubbenfold.Quillerbright"));

        // A shared folder as the runtime folder is not used: the sockets go to
        // a folder of the user's own in the temporary folder instead.
        QTemporaryDir shared, temporary;
        const QByteArray savedTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
        const QString fallback = Folder();
        QCOMPARE(fallback, temporary.filePath(QStringLiteral("Kalvenhart-%1").arg(::getuid())));
        QCOMPARE(QFileInfo(fallback).ownerId(), uint(::getuid()));
        QCOMPARE(QFileInfo(fallback).permissions() & QFileDevice::Permissions(0x0077), QFileDevice::Permissions());

        // Nor is a family folder that others may enter.
        QTemporaryDir mine;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mine.path()));
        QVERIFY(QDir(mine.path()).mkdir(QStringLiteral("Kalvenhart")));
        QFile::setPermissions(mine.filePath(QStringLiteral("Kalvenhart")), QFileDevice::Permissions(0x7777));
        QCOMPARE(Folder(), QString());

        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        if (savedTemporary.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemporary);
    }

    // ------------------------------------------------------------ receiving

    void copyDataOpensShowsAndClears()
    {
        const auto w = MakeWindow();
        const Bytes tape = TapRecord(0x00, Header(3, "screen", 6912, 16384, 32768)) + TapRecord(0xFF, Filler(6912, 7));
        const QString file = Write(QStringLiteral("a|b.tap"), tape);

        // A name with a "|" of its own that names a file is that file.
        w->HandleCopyData(MakeOpenRecord(QFile::encodeName(file).toStdString()));
        QCOMPARE(w->FileName(), file);
        QVERIFY(!w->FromArchive());
        QVERIFY(w->Files()->isHidden());

        // "archive|member": the member, extracted without asking.
        const QString archive = Write(QStringLiteral("games.tar"), TarOf("inner/game.tap", tape));
        w->HandleCopyData(MakeOpenRecord(QFile::encodeName(archive + QStringLiteral("|inner/game.tap")).toStdString()));
        QCOMPARE(w->FileName(), archive);
        QVERIFY(w->FromArchive());
        QCOMPARE(w->ArchiveMemberName(), QStringLiteral("inner/game.tap"));
        QVERIFY(w->Document().BlockCount() > 0);

        // A screen with a palette after it, and a hi-colour one.
        const Bytes palette = Filler(64, 0x1C);
        ShowSentScreen(*w, screensblock, ScreenBytes(6912) + palette);
        QCOMPARE(w->CurrentView().viewKind, int(screensblock));
        QCOMPARE(int(w->CurrentScreen().mode), 2);
        QCOMPARE(w->ActivePage(), int(kPageScreen));
        ShowSentScreen(*w, timexhicolorscreensblock, ScreenBytes(12288));
        QCOMPARE(int(w->CurrentScreen().mode), 3);

        // A text length beyond the payload decodes nothing: nothing changes.
        SiblingRecord bad{SiblingDataWord(kFormatTextAndBinary, kCommandBlock), Le32(1000) + Filler(20)};
        w->HandleCopyData(bad);
        QCOMPARE(int(w->CurrentScreen().mode), 3);
        // Commands 3 to 5 and above do nothing either.
        for (const int command : {3, 4, 5, 6, 99})
            w->HandleCopyData({SiblingDataWord(kFormatText, std::uint16_t(command)), {}});
        QCOMPARE(int(w->CurrentScreen().mode), 3);

        // A row that does not scan clears the views; so does command 2.
        w->HandleCopyData(MakeBlockRecord("99999", ScreenBytes(6912), false));
        QCOMPARE(w->CurrentView().viewKind, 0);
        ShowSentScreen(*w, screensblock, ScreenBytes(6912));
        QCOMPARE(w->CurrentView().viewKind, int(screensblock));
        w->HandleCopyData({SiblingDataWord(kFormatText, kCommandClearViews), {}});
        QCOMPARE(w->CurrentView().viewKind, 0);
        QVERIFY(messages_.isEmpty());
    }

    void badConnectionsAreDropped()
    {
        FamilyLink link;
        int handled = 0;
        link.onMessage = [&handled](const SiblingRecord&) { ++handled; };
        link.timeouts.frameMs = 200;
        QVERIFY(link.Listen(kSiblingSarnwicket));
        QCOMPARE(link.ListeningPath(), MemberSocketPath(Folder(), kSiblingSarnwicket));
        // One program listens on a name at a time.
        FamilyLink second;
        QVERIFY(!second.Listen(kSiblingSarnwicket));

        auto connectClient = [&link](QLocalSocket& client) {
            client.connectToServer(link.ListeningPath());
            return client.waitForConnected(2000);
        };
        const Bytes good = EncodeSiblingFrame({SiblingDataWord(kFormatText, kCommandIgnored), Bytes{'h', 'i'}});

        // Two frames in one go are both taken, each answered.
        {
            QLocalSocket client;
            QVERIFY(connectClient(client));
            const Bytes two = good + good;
            client.write(reinterpret_cast<const char*>(two.data()), qint64(two.size()));
            QTRY_COMPARE_WITH_TIMEOUT(handled, 2, 3000);
            QTRY_COMPARE_WITH_TIMEOUT(client.bytesAvailable(), qint64(2 * kSiblingReplyBytes), 3000);
            QCOMPARE(ToBytes(client.readAll()), SiblingReply() + SiblingReply());
        }
        handled = 0;

        // A frame that never completes is dropped once its time is up.
        {
            QLocalSocket client;
            QVERIFY(connectClient(client));
            client.write("\x00\x00\x03\x00\x10", 5);
            QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
        }
        // An oversize frame is refused at its header, long before its time.
        link.timeouts.frameMs = 60000;
        {
            QLocalSocket client;
            QVERIFY(connectClient(client));
            const Bytes header = Le16(kFormatBinary) + Le16(kCommandBlock) + Le32(kMaxSiblingPayloadBytes + 1);
            client.write(reinterpret_cast<const char*>(header.data()), qint64(header.size()));
            QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
        }
        // Another user's connection is closed unread.
        link.SetTrustedUid(::getuid() + 1);
        {
            QLocalSocket client;
            QVERIFY(connectClient(client));
            client.write(reinterpret_cast<const char*>(good.data()), qint64(good.size()));
            QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::UnconnectedState, 3000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(link.OpenConnections(), 0, 3000);
        QCOMPARE(handled, 0);

        // The other end of a local socket is told by the system.
        int pair[2];
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        QCOMPARE(PeerUid(pair[0]), qint64(::getuid()));
        ::close(pair[0]);
        ::close(pair[1]);
        QCOMPARE(PeerUid(-1), qint64(-1));
    }

    void secondInstanceHandsItsFileOverAndEnds()
    {
        const auto w = MakeWindow();
        QVERIFY(w->Family()->Listen(kSiblingLumenprobe));
        const Bytes tape = TapRecord(0x00, Header(3, "code", 5, 32768, 32768)) + TapRecord(0xFF, Filler(5, 1));
        const QString file = Write(QStringLiteral("second start.tap"), tape);
        QTemporaryDir home;

        // Started in the file's folder with its bare name: the running one is
        // handed the whole path.
        QProcess second;
        second.setProcessEnvironment(ChildEnvironment(runtime_.path(), home.path()));
        second.setWorkingDirectory(files_.path());
        second.start(QStringLiteral(LUMENPROBE_GUI_BINARY), {QStringLiteral("second start.tap")});
        QVERIFY(second.waitForStarted(5000));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(w->FileName(), file);
        QVERIFY(w->Document().BlockCount() > 0);
        QVERIFY(messages_.isEmpty());

        // Without a viewer running, a start opens its own window and listens.
        w->Family()->StopListening();
        QProcess first;
        first.setProcessEnvironment(ChildEnvironment(runtime_.path(), home.path()));
        first.start(QStringLiteral(LUMENPROBE_GUI_BINARY), {file});
        QVERIFY(first.waitForStarted(5000));
        FamilyLink sender;
        sender.timeouts.replyMs = 5000;
        bool delivered = false;
        const QDeadlineTimer deadline(20000);
        while (!delivered && !deadline.hasExpired() && first.state() == QProcess::Running) {
            delivered = sender.SendRecord(kSiblingLumenprobe, MakeOpenRecord(QFile::encodeName(file).toStdString()),
                                          false);
            if (!delivered) QTest::qWait(50);
        }
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(delivered);
        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }

    // ------------------------------------------------------------ sending

    void screensGoToTheMembersThatTakeThem_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("sentBytes");
        QTest::addColumn<bool>("paletteApart");
        QTest::newRow("paint program, screen") << int(kSiblingQuillerbright) << int(screensblock) << 6912 << false;
        QTest::newRow("editor, ULAplus screen, palette attached")
            << int(kSiblingFenwright) << int(screensblock) << 6976 << false;
        QTest::newRow("paint program, ULAplus hi-colour") << int(kSiblingQuillerbright)
                                                          << int(timexhicolorscreensblock) << 12352 << false;
        QTest::newRow("tape editor, ULAplus screen, palette apart")
            << int(kSiblingBrackenspinner) << int(screensblock) << 6976 << true;
        QTest::newRow("tape editor, ULAplus hi-colour, palette apart")
            << int(kSiblingBrackenspinner) << int(timexhicolorscreensblock) << 12352 << true;
        QTest::newRow("tape editor, plain hi-colour") << int(kSiblingBrackenspinner) << int(timexhicolorscreensblock)
                                                      << 12288 << false;
    }
    void screensGoToTheMembersThatTakeThem()
    {
        QFETCH(int, target);
        QFETCH(int, kind);
        QFETCH(int, sentBytes);
        QFETCH(bool, paletteApart);
        const auto w = MakeWindow();
        const Bytes image = ScreenBytes(std::size_t(sentBytes));
        ShowSentScreen(*w, kind, image);
        FakeMember member(MemberSocketPath(Folder(), target));
        QVERIFY(member.Listening());

        // The member's send action (its name agrees with the family table).
        const QString actionName =
            QStringLiteral("SendScreenTo%1Action").arg(QString::fromStdString(siblingDisplayName(target)));
        QAction* send = w->Actions().ByName(actionName);
        QVERIFY2(send, qPrintable(actionName));
        QVERIFY(send->isEnabled());
        send->trigger();
        QVERIFY(messages_.isEmpty());

        const std::vector<Bytes> frames = member.Frames();
        QCOMPARE(frames.size(), std::size_t(paletteApart ? 2 : 1));
        const Bytes screenPart(image.begin(), image.end() - (paletteApart ? 64 : 0));
        const std::string row = RowTextOf(kind, screenPart);
        // Format 2, command 1; the payload: text length, row text, bytes.
        QCOMPARE(frames[0], Le16(kFormatTextAndBinary) + Le16(kCommandBlock) +
                                Le32(unsigned(4 + row.size() + screenPart.size())) + Le32(unsigned(row.size())) +
                                Bytes(row.begin(), row.end()) + screenPart);
        if (paletteApart) {
            const auto further = DecodeSiblingFrame(frames[1]);
            QVERIFY(further);
            const DecodedSiblingMessage m = decodeSiblingMessage(*further);
            QCOMPARE(m.command, int(kCommandFollowUpBlock));
            QCOMPARE(further->Format(), std::uint16_t(kFormatTextAndBinary));
            QCOMPARE(m.text.substr(0, m.text.find('\0')), std::to_string(ulapluspalette));
            QCOMPARE(m.data, Bytes(image.end() - 64, image.end()));
        }
        // The screen itself is not touched by sending.
        QCOMPARE(int(w->CurrentView().viewKind), kind);
    }

    void membersAreFoundInsideTheHubFirst()
    {
        const auto w = MakeWindow();
        ShowSentScreen(*w, screensblock, ScreenBytes(6912));
        const QString folder = Folder();
        struct Case {
            const char* what;
            bool hub, hosted, own;
            int expectHosted, expectOwn;
        };
        const Case cases[] = {
            {"hosted by the hub", true, true, true, 1, 0},
            {"hub running, not hosting it", true, false, true, 0, 1},
            {"no hub: what it left is not looked at", false, true, true, 0, 1},
        };
        for (const Case& c : cases) {
            const std::unique_ptr<FakeMember> hub(
                c.hub ? new FakeMember(MemberSocketPath(folder, kSiblingHub)) : nullptr);
            const std::unique_ptr<FakeMember> hosted(
                c.hosted ? new FakeMember(HostedSocketPath(folder, kSiblingQuillerbright)) : nullptr);
            const std::unique_ptr<FakeMember> own(
                c.own ? new FakeMember(MemberSocketPath(folder, kSiblingQuillerbright)) : nullptr);
            w->sendScreen(kSiblingQuillerbright);
            QVERIFY2(messages_.isEmpty(), c.what);
            if (hosted) QVERIFY2(int(hosted->Frames().size()) == c.expectHosted, c.what);
            if (own) QVERIFY2(int(own->Frames().size()) == c.expectOwn, c.what);
            if (hub) QVERIFY2(hub->Frames().empty(), c.what);
        }
    }

    void membersNotFoundOrNotStartedAreReported()
    {
        const auto w = MakeWindow();
        ShowSentScreen(*w, screensblock, ScreenBytes(6912));
        RemoveMemberSettings(kSiblingFenwright, QSettings::UserScope);
        w->sendScreen(kSiblingFenwright);
        QCOMPARE(messages_, QStringList{QStringLiteral("Fenwright not found. Please open it and try again!")});
        messages_.clear();

        // A member that is not running is started as its program, never
        // through a shell: blanks and shell characters in its path are only
        // part of the name. This one never opens its socket, so after the
        // bounded wait it is not found.
        QTemporaryDir programs;
        const QString program = programs.filePath(QStringLiteral("paint program; touch injected"));
        {
            QFile script(program);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
        }
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        WriteMemberPath(kSiblingQuillerbright, QSettings::UserScope, program);
        QCOMPARE(findSiblingPath(kSiblingQuillerbright).path, program);
        QVERIFY(findSiblingPath(kSiblingQuillerbright).exists);
        w->sendScreen(kSiblingQuillerbright);
        QCOMPARE(messages_, QStringList{QStringLiteral("Quillerbright not found. Please open it and try again!")});
        QVERIFY(w->Family()->LastStartedPid() > 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(programs.filePath(QStringLiteral("started"))), 5000);
        QVERIFY(!QFileInfo::exists(programs.filePath(QStringLiteral("injected"))));
        RemoveMemberSettings(kSiblingQuillerbright, QSettings::UserScope);

        // The system's settings are asked only for a member the user has no
        // settings of; a user key without "Path" stops the search.
        QTemporaryDir system;
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, system.path());
        WriteMemberPath(kSiblingSarnwicket, QSettings::SystemScope, program);
        WriteMemberPath(kSiblingPeltrowane, QSettings::SystemScope, program);
        WriteMemberPath(kSiblingPeltrowane, QSettings::UserScope, {});
        QCOMPARE(findSiblingPath(kSiblingSarnwicket).path, program);
        QCOMPARE(findSiblingPath(kSiblingPeltrowane).path, QString());
        QVERIFY(!findSiblingPath(kSiblingPeltrowane).exists);
        FamilyLink link;
        QVERIFY(!link.SendRecord(kSiblingPeltrowane, MakeOpenRecord("x"), true));
        QCOMPARE(link.LastStartedPid(), qint64(0));
        RemoveMemberSettings(kSiblingPeltrowane, QSettings::UserScope);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                           QLibraryInfo::path(QLibraryInfo::SettingsPath));
    }

    void aClosedMemberIsStartedAndThenTakesTheMessage()
    {
        // The viewer itself plays the member: its recorded path is started,
        // its socket waited for, and the message delivered.
        const QString file =
            Write(QStringLiteral("started.tap"), TapRecord(0x00, Header(3, "c", 1, 0, 0)) + TapRecord(0xFF, {1}));
        WriteMemberPath(kSiblingLumenprobe, QSettings::UserScope, QStringLiteral(LUMENPROBE_GUI_BINARY));
        FamilyLink link;
        link.timeouts.startMs = 20000;
        const bool delivered =
            link.SendRecord(kSiblingLumenprobe, MakeOpenRecord(QFile::encodeName(file).toStdString()), true);
        const qint64 pid = link.LastStartedPid();
        RemoveMemberSettings(kSiblingLumenprobe, QSettings::UserScope);
        if (pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
            const QDeadlineTimer deadline(5000);
            while (::kill(pid_t(pid), 0) == 0 && !deadline.hasExpired()) QThread::msleep(20);
        }
        QVERIFY(pid > 0);
        QVERIFY(delivered);
    }
};

std::unique_ptr<QObject> MakeFamilyLinkTests() { return std::make_unique<FamilyLinkTests>(); }

#include "FamilyLinkTests.moc"
