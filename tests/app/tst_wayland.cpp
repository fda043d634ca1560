// The real program's window on a Wayland compositor: weston without a screen, on a runtime folder of
// the test's own. It takes a file a second start hands over, and converts one with its window shown.
#include "apptest.h"
#include "testfiles.h"
#include "testmedia.h"

#include "app/instancehandover.h"
#include "batch/queuestate.h"
#include "settings/config.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

class TestWayland : public QObject
{
    Q_OBJECT

private:
    // Runtime folder shared by weston, the programs started here and, after windowOnWayland sets
    // it, this test process. The compositor socket and the handover socket are both created inside
    // it.
    QTemporaryDir m_runtime;
    QTemporaryDir m_work;
    QProcess m_weston;
    // The test's process id keeps the socket name apart between test processes. weston creates the
    // socket under m_runtime, which is where initTestCase waits for it.
    QString m_socket = QStringLiteral("tolvane-test-%1").arg(QCoreApplication::applicationPid());

    // Builds the environment every program in this case starts with: the test's own runtime folder
    // and compositor socket, Qt's wayland platform, and no DISPLAY, so the program cannot fall
    // back to an X server. XDG_STATE_HOME goes under the work folder, which is where
    // windowOnWayland later reads the queue journal.
    QProcessEnvironment waylandEnvironment(bool protocolLog) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("XDG_STATE_HOME"), m_work.filePath(QStringLiteral("state")));
        env.remove(QStringLiteral("DISPLAY"));
        // What the program says to the compositor, on its standard error.
        if (protocolLog)
            env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        return env;
    }

    // Only starts the program. Each caller waits for it in its own way, and reads its output
    // itself.
    void start(QProcess &program, const QStringList &arguments, bool protocolLog)
    {
        program.setProcessEnvironment(waylandEnvironment(protocolLog));
        program.setWorkingDirectory(m_work.path());
        program.start(QStringLiteral(TOLVANE_EXECUTABLE), arguments);
    }

    // Whether the program made a window of the desktop entry's name, and drew into it.
    static void checkWindowShown(const QByteArray &protocol, bool drawn)
    {
        // The window must take the toplevel role and send the app id that matches the desktop
        // entry. A failure message shows the last 2000 bytes of the log.
        QVERIFY2(protocol.contains("xdg_toplevel@") &&
                     protocol.contains(".set_app_id(\"com.morvexa.Tolvane\")"),
                 protocol.right(2000).constData());
        // With drawn false the buffer check is skipped, because the window may never have been
        // asked to draw.
        QVERIFY2(!drawn || protocol.contains(".attach(wl_buffer@"), protocol.right(2000).constData());
        QVERIFY2(!protocol.contains("Could not load the Qt platform plugin"),
                 protocol.right(2000).constData());
    }

public:
    static void initMain() { AppTest::useTemporaryConfigHome(); }

private Q_SLOTS:
    // With no weston, or one that cannot start here, the whole case is skipped rather than failed.
    void initTestCase()
    {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty())
            QSKIP("weston is not installed (scripts/install-deps.sh installs it): no compositor to run on");
        // As a session has it: the user's alone.
        QVERIFY(QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_weston.setProcessEnvironment(env);
        m_weston.setProcessChannelMode(QProcess::MergedChannels);
        // weston runs on its headless backend and ignores any user configuration. Its socket gets
        // the name that waylandEnvironment hands to the programs.
        m_weston.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                                QStringLiteral("--socket=") + m_socket, QStringLiteral("--no-config"),
                                QStringLiteral("--idle-time=0")});
        const QString socket = m_runtime.filePath(m_socket);
        // Waits either for the socket file to appear or for weston to end early. The check below
        // tells these two apart.
        const bool started = QTest::qWaitFor(
            [&] { return QFileInfo::exists(socket) || m_weston.state() == QProcess::NotRunning; }, 20000);
        if (!started || m_weston.state() != QProcess::Running) {
            m_weston.kill();
            m_weston.waitForFinished();
            // Channels are merged, so readAll holds both weston's standard output and its standard
            // error.
            QSKIP(qPrintable(QStringLiteral("weston cannot start here: ") +
                             QString::fromLocal8Bit(m_weston.readAll().right(1000))));
        }

        QDir().mkpath(QFileInfo(programSettingsPath()).absolutePath());
        // Written before any program starts. The converted file in windowOnWayland is then
        // expected next to its input in the work folder.
        TestFiles::write(programSettingsPath(), "[Settings]\nsamefolder=1\n");
        QVERIFY(TestMedia::make(m_work.filePath(QStringLiteral("handed.mka")), {1.0, false, true, {}}));
        QVERIFY(TestMedia::make(m_work.filePath(QStringLiteral("clip.avi")), {2.0, true, true, {}}));
    }

    // Asks weston to end first, and kills it only if it has not ended within five seconds.
    void cleanupTestCase()
    {
        if (m_weston.state() == QProcess::Running) {
            m_weston.terminate();
            if (!m_weston.waitForFinished(5000))
                m_weston.kill();
        }
    }

    void windowOnWayland()
    {
        // A window, and a second start handing it a file.
        QProcess window;
        start(window, {}, true);
        // serverName depends on XDG_RUNTIME_DIR, so this test process must share the program's
        // runtime folder to compute the same socket path.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        const QString handover = InstanceHandover::serverName(programSettingsPath());
        QVERIFY(handover.startsWith(m_runtime.path()));
        QByteArray protocol;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // readAllStandardError drains what it returns, so the log is built up
                         // across every poll. The loop ends once the handover socket exists and a
                         // buffer has been attached, or once the window has died.
                         protocol += window.readAllStandardError();
                         return (QFileInfo::exists(handover) && protocol.contains(".attach(wl_buffer@")) ||
                                window.state() == QProcess::NotRunning;
                     },
                     60000),
                 "the window did not open");
        QVERIFY2(window.state() == QProcess::Running, (protocol + window.readAll()).right(2000).constData());
        checkWindowShown(protocol, true);

        const QString handed = m_work.filePath(QStringLiteral("handed.mka"));
        QProcess second;
        start(second, {QStringLiteral("handed.mka")}, false);
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The window listed it: its kept list says so.
        const QString journal = m_work.filePath(QStringLiteral("state/Morvexa/quorrel.queue"));
        // True only when the replayed journal holds exactly one item, and its source is the
        // absolute path. The second start made the relative argument absolute before handing it
        // over.
        const auto listed = [&] {
            const auto state = QueueState::replay(TestFiles::read(journal));
            return state && state->items.size() == 1 && state->items.front().source == handed;
        };
        // Polled, because the window writes the journal some time after the second start has
        // exited. A failure shows the journal's last 300 bytes in hex.
        QVERIFY2(QTest::qWaitFor(listed, 20000), TestFiles::read(journal).right(300).toHex().constData());

        // A termination signal ends the window as on any display, also just after files came.
        QCOMPARE(::kill(pid_t(window.processId()), SIGTERM), 0);
        QVERIFY(window.waitForFinished(20000));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        // The window's exit code is 128 plus the signal number; with SIGTERM being 15 on Linux,
        // that is 143.
        QCOMPARE(window.exitCode(), 128 + SIGTERM);

        // An unattended run with its window shown: the file is listed and converted there.
        QProcess run;
        start(run, {QStringLiteral("/AUTOMATE"), QStringLiteral("--format=wav"), QStringLiteral("clip.avi")},
              true);
        // No compositor event loop is polled here, so waitForFinished blocks for up to two
        // minutes.
        QVERIFY(run.waitForFinished(120000));
        const QByteArray runLog = run.readAllStandardOutput() + run.readAllStandardError();
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() == 0, runLog.right(2000).constData());
        // A short clip may be done before the compositor first asks the window to draw.
        checkWindowShown(runLog, false);
        QVERIFY(runLog.contains("Done!\t" + QFile::encodeName(m_work.filePath(QStringLiteral("clip.avi")))));
        const QFileInfo output(m_work.filePath(QStringLiteral("clip.wav")));
        QVERIFY(output.isFile());
        QVERIFY(output.size() > 2 * 44100 * 2);
        // No leftover .part files may remain in the work folder, hidden ones included.
        QCOMPARE(QDir(m_work.path()).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

QTEST_MAIN(TestWayland)
#include "tst_wayland.moc"
