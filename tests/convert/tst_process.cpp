/*
 * Tests TProcess, a child-process runner, against a real helper program (CHILDTOOL) that acts on
 * command words such as out, err, exit, sleep and fds. The first tests check the values Execute
 * derives from its settings: kept options, the startup record, creation flags and the environment
 * block. The rest start real children and cover start failures, pipes and the descriptors a child
 * receives, refused and forward-only seeks, and exit watching, termination, suspension and
 * setActive. Rows added by addKernelRows run a test twice, the second time with
 * TOLVANE_PROCESS_FALLBACKS set for the duration of the row. One test calls ProcessBackend::spawn
 * directly with hand-built pipes.
 */
#include "convert/commandline.h"
#include "convert/process.h"
#include "convert/processbackend.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Path of the helper program, set at build time; with no command words it prints its arguments
// joined by '|'.
const QString Tool = QStringLiteral(CHILDTOOL);
const char *const Fallbacks = "TOLVANE_PROCESS_FALLBACKS";

// Runs the test as on a kernel without close_range and pidfd when asked to.
struct OlderKernel
{
    // The variable is set only for the fallback row, and the destructor clears it even when it was
    // not set here, so a later row or test never inherits it.
    explicit OlderKernel(bool on)
    {
        if (on)
            qputenv(Fallbacks, "1");
    }
    ~OlderKernel() { qunsetenv(Fallbacks); }
};

// Only the tool path is quoted, so a path with blanks stays one argument; the command words are
// passed unchanged.
QString toolLine(const QString &commands)
{
    return quoteArgument(Tool) + QLatin1Char(' ') + commands;
}

// Everything the child writes until it closes the pipe.
QByteArray readAll(TInputPipeStream *stream)
{
    // Blocks until the child's write end closes: Read returns 0 at end of data, and the loop also
    // stops on a negative result.
    QByteArray all;
    // A 64-byte buffer makes longer outputs take several reads.
    char buffer[64];
    for (qint32 n; (n = stream->Read(buffer, sizeof buffer)) > 0;)
        all.append(buffer, n);
    return all;
}

bool processExists(quint32 pid)
{
    // Signal 0 only checks existence, so an unreaped zombie still counts; after WaitOnExit the
    // child is reaped and this returns false.
    return ::kill(pid_t(pid), 0) == 0;
}

// Gone, or ended and waiting for a parent that may never reap it.
bool processEnded(quint32 pid)
{
    // An unreadable stat file means the pid is gone, which counts as ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state follows the parenthesised command name, and lastIndexOf copes with a ')' inside
    // the name; for "123 (tool) Z 1", ')' is at 9, so the letter at 11 is "Z".
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

// Each test using these rows runs once normally and once with the fallback variable set through
// OlderKernel.
void addKernelRows()
{
    QTest::addColumn<bool>("olderKernel");
    QTest::newRow("current kernel") << false;
    QTest::newRow("without close_range and pidfd") << true;
}

} // namespace

// The child process runner with real child programs.
class TestProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What Execute hands to the system
    void optionsDropWhatTheirCompanionOverrules();
    void startupRecordFollowsShowWindowPipesAndFill();
    void windowValuesTurnOnTheirStartupOptions();
    void creationFlagsCombineOptionsAndPriority();
    void environmentBlockEndsWithAnExtraZero();

    // Starting
    void emptyCommandLineIsRefusedBeforeAnyPipe();
    void missingProgramFailsWithItsErrorCode();
    void applicationNameAloneIsAlsoTheCommandLine();
    void applicationNameRunsWithTheGivenCommandLine();
    void quotedProgramPathWithBlanksAndArguments();
    void environmentAndDirectoryReachTheChild();

    // Pipes
    void mergedErrorIsReadFromOutput();
    void separateErrorHasItsOwnStream();
    void inputReachesTheChild();
    void writingToAGoneReaderGivesZero();
    // QtTest pairs each _data slot with the slot of the same name, so declaration order does not
    // matter.
    void childGetsOnlyItsStandardStreams_data();
    void extraOutputsAreTheNextDescriptors_data();
    void extraOutputsAreTheNextDescriptors();
    void childGetsOnlyItsStandardStreams();
    void pipeStreamsRefuseMisuse();
    void seekSkipsForwardByReading();

    // Watching and ending
    void runningStaysFalseOnceTheEndIsSeen();
    void terminateSetsTheExitStatus();
    void terminateOnAnEndedChildDoesNothing();
    void waitForExitGivesUpOnALiveChildAndSeesTheEnd_data();
    void waitForExitGivesUpOnALiveChildAndSeesTheEnd();
    void childDiesWithAKilledParent();
    void waitOnExitOptionWaitsInExecute();
    void suspendedChildRunsOnResume();
    void activeStartsAndKills();
};

void TestProcess::optionsDropWhatTheirCompanionOverrules()
{
    TProcess p;
    // poRunSuspended overrules poWaitOnExit, which is dropped instead of left to conflict.
    p.setOptions(poRunSuspended | poWaitOnExit);
    QCOMPARE(p.Options(), TProcessOptions(poRunSuspended));
    // poNewConsole overrules poNoConsole, while unrelated options such as poUsePipes stay.
    p.setOptions(poNoConsole | poNewConsole | poUsePipes);
    QCOMPARE(p.Options(), poNewConsole | poUsePipes);
}

void TestProcess::startupRecordFollowsShowWindowPipesAndFill()
{
    TProcess p;
    p.setStartupOptions(suoUseShowWindow | suoUseSize);
    // dwFlags is compared as a whole; two requested options yield one bit here, and three more
    // bits appear below once show window, pipes and fill are set.
    QCOMPARE(p.startupRecord().dwFlags, quint32(0x2));
    p.setShowWindow(swoShowMinimized);
    p.setOptions(poUsePipes);
    p.setFillAttribute(0x1F);
    const TStartupRecord r = p.startupRecord();
    QCOMPARE(r.dwFlags, quint32(0x1 | 0x2 | 0x10 | 0x100));
    QCOMPARE(r.wShowWindow, quint16(2));
    QCOMPARE(r.dwFillAttribute, quint32(0x1F));
}

void TestProcess::windowValuesTurnOnTheirStartupOptions()
{
    TProcess p;
    // A zero window value leaves the options unchanged, while a nonzero one turns its option on.
    p.setWindowLeft(0);
    QCOMPARE(p.StartupOptions(), TStartupOptions());
    p.setWindowTop(100);
    QCOMPARE(p.StartupOptions(), TStartupOptions(suoUsePosition));
    p.setWindowHeight(300);
    p.setWindowColumns(80);
    QCOMPARE(p.StartupOptions(), suoUsePosition | suoUseSize | suoUseCountChars);
    // Setting the value back to zero does not turn suoUsePosition off again.
    p.setWindowTop(0);
    QVERIFY(p.StartupOptions() & suoUsePosition);
    QCOMPARE(p.startupRecord().dwYSize, quint32(300));
}

void TestProcess::creationFlagsCombineOptionsAndPriority()
{
    TProcess p;
    // With no options and the default priority only 0x20 is set.
    QCOMPARE(p.creationFlags(), quint32(0x20));
    p.setOptions(poRunSuspended | poNoConsole | poUsePipes | poStderrToOutPut);
    p.setPriority(ppIdle);
    // Four options and idle priority give three bits, so not every option adds one, and the
    // default priority bit is gone.
    QCOMPARE(p.creationFlags(), quint32(0x4 | 0x8 | 0x40));
}

void TestProcess::environmentBlockEndsWithAnExtraZero()
{
    TProcess p;
    // With no environment the block is empty rather than a lone zero.
    QCOMPARE(p.environmentBlock(), QByteArray());
    p.setEnvironment({QStringLiteral("A=1"), QStringLiteral("B=2")});
    // Each entry ends in a zero byte plus one final zero: 3+1+3+1+1 = 9; the explicit length keeps
    // the embedded zeros.
    QCOMPARE(p.environmentBlock(), QByteArray("A=1\0B=2\0\0", 9));
}

void TestProcess::emptyCommandLineIsRefusedBeforeAnyPipe()
{
    // The empty line is refused even with poUsePipes, and no pipe or child is left behind.
    TProcess p;
    p.setOptions(poUsePipes);
    try {
        p.Execute();
        QFAIL("no error");
    } catch (const EProcess &e) {
        QCOMPARE(e.message(), QStringLiteral("Cannot execute empty command-line"));
    }
    QVERIFY(!p.Output());
    QVERIFY(!p.Running());
}

void TestProcess::missingProgramFailsWithItsErrorCode()
{
    QTemporaryDir dir;
    // A fresh temporary directory holds no such program, so starting it must fail.
    const QString line = QStringLiteral("\"%1/ffmpeg\" -y").arg(dir.path());
    TProcess p;
    p.setCommandLine(line);
    p.setOptions(poUsePipes | poStderrToOutPut);
    try {
        p.Execute();
        QFAIL("no error");
    } catch (const EProcess &e) {
        // The message carries the whole command line and the system's error number after " : ".
        QCOMPARE(e.message(), QStringLiteral("Failed to execute ") + line + QStringLiteral(" : 2"));
    }
    QVERIFY(!p.Running());
    // The parent's ends are still wrapped, and give nothing.
    QVERIFY(p.Output());
    char c;
    QCOMPARE(p.Output()->Read(&c, 1), 0);
}

void TestProcess::applicationNameAloneIsAlsoTheCommandLine()
{
    TProcess p;
    p.setApplicationName(Tool);
    p.setOptions(poUsePipes | poStderrToOutPut);
    p.Execute();
    // With only an application name, the tool path is also the child's first argument.
    QCOMPARE(readAll(p.Output()), Tool.toLocal8Bit() + '\n');
    QVERIFY(p.WaitOnExit());
    QCOMPARE(p.ExitStatus(), quint32(0));
}

void TestProcess::applicationNameRunsWithTheGivenCommandLine()
{
    TProcess p;
    p.setApplicationName(Tool);
    // The command line, not the application name, supplies the child's arguments, and the quotes
    // keep "a b" as one.
    p.setCommandLine(QStringLiteral("name-of-choice args \"a b\""));
    p.setOptions(poUsePipes);
    p.Execute();
    QCOMPARE(readAll(p.Output()), QByteArray("name-of-choice|args|a b\n"));
}

void TestProcess::quotedProgramPathWithBlanksAndArguments()
{
    QTemporaryDir dir;
    // Blanks in both the directory and the file name test quoting of the program path.
    const QString copy = dir.filePath(QStringLiteral("my tools/child tool"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("my tools"))));
    QVERIFY(QFile::copy(Tool, copy));
    TProcess p;
    p.setCommandLine(quoteArgument(copy) + QStringLiteral(" args \"x y\" z"));
    p.setOptions(poUsePipes);
    p.Execute();
    QCOMPARE(readAll(p.Output()), (copy + QStringLiteral("|args|x y|z\n")).toLocal8Bit());
}

void TestProcess::environmentAndDirectoryReachTheChild()
{
    QTemporaryDir dir;
    TProcess p;
    // The "," words print separators; HOME reads as unset because the given environment replaces
    // the parent's.
    p.setCommandLine(toolLine(QStringLiteral("env A out , env HOME out , pwd")));
    p.setEnvironment({QStringLiteral("A=1"), QStringLiteral("B=2")});
    p.setCurrentDirectory(dir.path());
    p.setOptions(poUsePipes);
    p.Execute();
    // The canonical path is compared because the child reports the resolved working directory.
    QCOMPARE(readAll(p.Output()), QByteArray("1,<unset>,") + QDir(dir.path()).canonicalPath().toLocal8Bit());
}

void TestProcess::mergedErrorIsReadFromOutput()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("out one err two out three")));
    // With stderr merged there is no separate stream, and both streams share one pipe, so their
    // order is kept.
    p.setOptions(poUsePipes | poStderrToOutPut | poNoConsole);
    p.Execute();
    QVERIFY(!p.Stderr());
    QCOMPARE(readAll(p.Output()), QByteArray("onetwothree"));
}

void TestProcess::separateErrorHasItsOwnStream()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("out one err two")));
    p.setOptions(poUsePipes);
    p.Execute();
    QVERIFY(p.Stderr());
    QVERIFY(p.Stderr() != p.Output());
    QCOMPARE(readAll(p.Output()), QByteArray("one"));
    QCOMPARE(readAll(p.Stderr()), QByteArray("two"));
}

void TestProcess::inputReachesTheChild()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("cat")));
    p.setOptions(poUsePipes | poStderrToOutPut);
    p.Execute();
    QCOMPARE(p.Input()->Write("hello", 5), 5);
    // Closing input gives the child end of input so cat ends; without it, readAll below would wait
    // forever for the pipe to close.
    p.CloseInput();
    QVERIFY(!p.Input());
    QCOMPARE(readAll(p.Output()), QByteArray("hello"));
    // A second CloseInput with Input already null must be harmless.
    p.CloseInput(); // again: nothing happens
}

void TestProcess::writingToAGoneReaderGivesZero()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("exit 0")));
    p.setOptions(poUsePipes);
    p.Execute();
    QVERIFY(p.WaitOnExit());
    // Once the child has exited, writing returns 0 rather than throwing.
    QCOMPARE(p.Input()->Write("x", 1), 0);
}

void TestProcess::extraOutputsAreTheNextDescriptors_data()
{
    addKernelRows();
}

// A child with two extra outputs finds them as its descriptors 3 and 4, and has nothing else open.
void TestProcess::extraOutputsAreTheNextDescriptors()
{
    QFETCH(bool, olderKernel);
    // Scoped to this row: the variable is cleared when the test returns.
    const OlderKernel kernel(olderKernel);
    using namespace ProcessBackend;
    Pipe out, extra, unused;
    QCOMPARE(createPipe(out), 0);
    QCOMPARE(createPipe(extra), 0);
    QCOMPARE(createPipe(unused), 0);
    SpawnRequest r;
    r.program = QFile::encodeName(Tool);
    // The first argument is given explicitly; "fd3 measured" writes to descriptor 3.
    r.arguments = {r.program, "fds", "fd3", "measured"};
    r.stdOut = out.writeEnd;
    // Extra outputs become the child's descriptors 3 and 4, in list order.
    r.extraOutputs = {extra.writeEnd, unused.writeEnd};
    qint64 pid = 0;
    QCOMPARE(spawn(r, pid), 0);
    // The parent closes its copies of the write ends; otherwise the reads below would never reach
    // end of data.
    for (const Handle h : {out.writeEnd, extra.writeEnd, unused.writeEnd})
        closeHandle(h);
    const auto readAllOf = [](Handle h) {
        QByteArray all;
        char buffer[256];
        for (qint32 n; (n = readHandle(h, buffer, sizeof buffer)) > 0;)
            all.append(buffer, n);
        return all;
    };
    // Descriptors 0 and 2 are open in the child although the request sets only stdOut, and nothing
    // above 4 is.
    QCOMPARE(readAllOf(out.readEnd), QByteArray("0 1 2 3 4"));
    QCOMPARE(readAllOf(extra.readEnd), QByteArray("measured"));
    // The second extra is open in the child but never written, so it gives nothing.
    QCOMPARE(readAllOf(unused.readEnd), QByteArray());
    int code = -1;
    QCOMPARE(waitChild(pid, true, code), WaitResult::Exited);
    QCOMPARE(code, 0);
    for (const Handle h : {out.readEnd, extra.readEnd, unused.readEnd})
        closeHandle(h);
    // One more than maxExtraOutputs is refused with EINVAL.
    r.extraOutputs = QList<Handle>(maxExtraOutputs + 1, out.readEnd);
    QCOMPARE(spawn(r, pid), EINVAL);

    // The same through the runner: the output ends when the child does.
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("fds fd3 measured")));
    p.setOptions(poUsePipes | poStderrToOutPut);
    p.setExtraOutputs(1);
    p.Execute();
    // Only one extra output was asked for, so the child sees descriptors up to 3.
    QCOMPARE(readAll(p.Output()), QByteArray("0 1 2 3"));
    QVERIFY(p.ExtraOutput(0) && !p.ExtraOutput(1));
    QCOMPARE(readAll(p.ExtraOutput(0)), QByteArray("measured"));
    QVERIFY(p.WaitOnExit());
    QCOMPARE(p.ExitStatus(), 0u);
}

void TestProcess::childGetsOnlyItsStandardStreams_data()
{
    addKernelRows();
}

void TestProcess::childGetsOnlyItsStandardStreams()
{
    QFETCH(bool, olderKernel);
    const OlderKernel kernel(olderKernel);
    // Inherited on exec unless the child closes it itself.
    const int open = ::open("/dev/null", O_RDONLY);
    QVERIFY(open > 2);
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("fds")));
    p.setOptions(poUsePipes | poStderrToOutPut);
    p.Execute();
    // Both rows show the runner closes everything above 2, with or without close_range.
    QCOMPARE(readAll(p.Output()), QByteArray("0 1 2"));
    ::close(open);
}

void TestProcess::pipeStreamsRefuseMisuse()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("out abc")));
    p.setOptions(poUsePipes | poStderrToOutPut);
    p.Execute();
    char buffer[4];
    // EPipeSeek is caught first and prefixed, so seek refusals are told apart from other stream
    // errors.
    auto message = [](auto &&call) {
        try {
            call();
        } catch (const EPipeSeek &e) {
            return QStringLiteral("seek: ") + e.message();
        } catch (const EStreamError &e) {
            return e.message();
        }
        return QString();
    };
    QCOMPARE(message([&] { p.Output()->Write("x", 1); }), QStringLiteral("Cannot write to InputPipeStream"));
    QCOMPARE(message([&] { p.Input()->Read(buffer, 1); }),
             QStringLiteral("Cannot read from OutputPipeStream"));
    // The input side refuses even a zero seek, while the output side below accepts Seek(0,
    // soCurrent).
    QCOMPARE(message([&] { p.Input()->Seek(0, soCurrent); }), QStringLiteral("seek: Cannot seek on pipes"));
    QCOMPARE(message([&] { p.Output()->Seek(0, soEnd); }), QStringLiteral("seek: Cannot seek on pipes"));
    QCOMPARE(message([&] { p.Output()->Seek(-1, soCurrent); }), QStringLiteral("seek: Cannot seek on pipes"));
    // After one byte is read, Seek(0, soBeginning) would go backwards and is refused.
    QCOMPARE(p.Output()->Read(buffer, 1), 1);
    QCOMPARE(message([&] { p.Output()->Seek(0, soBeginning); }),
             QStringLiteral("seek: Cannot seek on pipes"));
    // None of the refused calls consumed data: only the first byte was read, so "bc" remains.
    QCOMPARE(readAll(p.Output()), QByteArray("bc"));
}

void TestProcess::seekSkipsForwardByReading()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("bytes 250 out 0123456789 bytes 100 out END")));
    p.setOptions(poUsePipes | poStderrToOutPut);
    p.Execute();
    TInputPipeStream *out = p.Output();
    // Forward seeks read and discard: 250 bytes skipped, then "01" read brings the position to
    // 252.
    QCOMPARE(out->Seek(250, soCurrent), qint64(250));
    char buffer[4] = {};
    QCOMPARE(out->Read(buffer, 2), 2);
    QCOMPARE(QByteArray(buffer, 2), QByteArray("01"));
    // Seeking to 260 from the start skips the 8 bytes "23456789"; another 100 reaches 360, and
    // "END" ends at 363.
    QCOMPARE(out->Seek(260, soBeginning), qint64(260));
    QCOMPARE(out->Seek(0, soCurrent), qint64(260));
    QCOMPARE(out->Seek(100, soCurrent), qint64(360));
    QCOMPARE(readAll(out), QByteArray("END"));
    QCOMPARE(out->Position(), qint64(363));
    // Past the end: stops where the data ends.
    QCOMPARE(out->Seek(1000, soCurrent), qint64(363));
}

void TestProcess::runningStaysFalseOnceTheEndIsSeen()
{
    TProcess p;
    // Before any run the exit status is 0.
    QCOMPARE(p.ExitStatus(), quint32(0));
    p.setCommandLine(toolLine(QStringLiteral("out x exit 3")));
    p.setOptions(poUsePipes | poStderrToOutPut);
    p.Execute();
    QCOMPARE(readAll(p.Output()), QByteArray("x"));
    // QTRY_VERIFY polls until the end is seen; the next call checks that Running stays false.
    QTRY_VERIFY(!p.Running());
    QVERIFY(!p.Running());
    QCOMPARE(p.ExitStatus(), quint32(3));
    QVERIFY(p.WaitOnExit());
}

void TestProcess::terminateSetsTheExitStatus()
{
    // The code 0 case shows the status comes from Terminate's argument, not from a default.
    for (const quint32 code : {0u, 7u}) {
        TProcess p;
        p.setCommandLine(toolLine(QStringLiteral("sleep 60000")));
        p.setOptions(poUsePipes | poStderrToOutPut);
        p.Execute();
        QVERIFY(p.Running());
        // While the child runs, ExitStatus reports STILL_ACTIVE.
        QCOMPARE(p.ExitStatus(), ProcessFlags::STILL_ACTIVE);
        QVERIFY(p.Terminate(code));
        QVERIFY(p.WaitOnExit());
        QVERIFY(!p.Running());
        QCOMPARE(p.ExitStatus(), code);
        QVERIFY(!processExists(p.ProcessID()));
    }
}

void TestProcess::terminateOnAnEndedChildDoesNothing()
{
    TProcess p;
    // With no child started, Terminate returns false.
    QVERIFY(!p.Terminate(0));
    p.setCommandLine(toolLine(QStringLiteral("exit 4")));
    p.Execute();
    QVERIFY(p.WaitOnExit());
    // Terminate after the end fails and keeps the real status 4.
    QVERIFY(!p.Terminate(0));
    QCOMPARE(p.ExitStatus(), quint32(4));
}

void TestProcess::waitForExitGivesUpOnALiveChildAndSeesTheEnd_data()
{
    addKernelRows();
}

void TestProcess::waitForExitGivesUpOnALiveChildAndSeesTheEnd()
{
    QFETCH(bool, olderKernel);
    const OlderKernel kernel(olderKernel);
    TProcess p;
    // With no child, waitForExit succeeds at once.
    QVERIFY(p.waitForExit(10));
    // Long enough to outlast the waits that give up, short enough that a wait without limit fails.
    p.setCommandLine(toolLine(QStringLiteral("sleep 5000")));
    p.Execute();
    // A 0 ms wait only polls and reports the child still running.
    QVERIFY(!p.waitForExit(0));
    QVERIFY(!p.waitForExit(20));
    QVERIFY(p.Running());
    QVERIFY(p.Terminate(5));
    QVERIFY(p.waitForExit(60000));
    QCOMPARE(p.ExitStatus(), quint32(5));

    // The same runner can be started again; the status is replaced by the new child's 6.
    p.setCommandLine(toolLine(QStringLiteral("exit 6")));
    p.Execute();
    QVERIFY(p.waitForExit(60000));
    QCOMPARE(p.ExitStatus(), quint32(6));
}

void TestProcess::childDiesWithAKilledParent()
{
    QProcess parent;
    // The helper starts the given line, prints the child's pid, then crashes.
    parent.start(QStringLiteral(DIESUDDENLY), {toolLine(QStringLiteral("sleep 60000"))});
    QVERIFY(parent.waitForFinished(60000));
    QCOMPARE(parent.exitStatus(), QProcess::CrashExit);
    const quint32 child = parent.readAllStandardOutput().trimmed().toUInt();
    QVERIFY(child > 0);
    // Polled because the child ends some time after its parent; a zombie counts as ended.
    QTRY_VERIFY(processEnded(child));
}

void TestProcess::waitOnExitOptionWaitsInExecute()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("sleep 50 exit 5")));
    p.setOptions(poWaitOnExit);
    // With poWaitOnExit, Execute returns only after the child has exited.
    p.Execute();
    QVERIFY(!p.Running());
    QCOMPARE(p.ExitStatus(), quint32(5));
}

void TestProcess::suspendedChildRunsOnResume()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("out started")));
    p.setOptions(poUsePipes | poRunSuspended);
    p.Execute();
    QVERIFY(p.Running());
    // The suspended child has produced no output yet.
    QVERIFY(!p.Output()->waitForReadyRead(0));
    // Each call returns the count it replaced: 1 at start, Suspend makes 2 and returns 1, then
    // Resume returns 2, and the last Resume returns 1 and leaves 0, so the child runs.
    QCOMPARE(p.Suspend(), 1);
    QCOMPARE(p.Resume(), 2);
    QCOMPARE(p.Resume(), 1);
    QCOMPARE(readAll(p.Output()), QByteArray("started"));
    QVERIFY(p.WaitOnExit());
    QCOMPARE(p.ExitStatus(), quint32(0));
    // Once the child has exited, Resume reports -1.
    QCOMPARE(p.Resume(), -1);
}

void TestProcess::activeStartsAndKills()
{
    TProcess p;
    p.setCommandLine(toolLine(QStringLiteral("sleep 60000")));
    QVERIFY(!p.Active());
    // setActive(true) starts the child as Execute would.
    p.setActive(true);
    QVERIFY(p.Active());
    p.setActive(true); // already running: no second child
    // setActive(false) ends the running child, leaving exit status 0.
    p.setActive(false);
    QVERIFY(p.WaitOnExit());
    QVERIFY(!p.Active());
    QCOMPARE(p.ExitStatus(), quint32(0));
}

// The tests need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestProcess)
#include "tst_process.moc"
