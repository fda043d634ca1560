/*
 * Tests TPipeConvert, which runs an encoder program as a child, reads its console output for the
 * input's duration and the "time=" progress, and reports through the OnStatus, OnFinished and
 * OnError callbacks. Events records every callback, and whether it came on the main thread and
 * from the right converter. Some tests run the real ffmpeg on clips made with TestMedia; others
 * run small shell scripts written by encoderScript, which act as the encoder and record their pid
 * in "<input>.pid" so a test can tell whether the process is still there. Reports arrive
 * asynchronously, so the QTRY macros keep the event loop running while they wait. Child lists and
 * the count of open descriptors are then compared, to show that nothing is left behind.
 */
#include "convert/commandline.h"
#include "convert/pipeconvert.h"
#include "platform/exception.h"
#include "processes.h"
#include "testmedia.h"

#include <QTemporaryDir>
#include <QtTest>

#include <QDir>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything the converter raised, as the main window would see it.
struct Events
{
    // Every position passed to OnStatus, in the order it arrived.
    QList<qint32> positions;
    // One entry per OnFinished call, holding its failed flag: 0 for success, 1 for failure.
    QList<quint8> finished;
    // OnError calls; with a handler set, the tests expect a failure to arrive here rather than in
    // finished.
    int errors = 0;
    // Sticky through |=: a single callback off the main thread makes it true.
    bool offMainThread = false;
    // Set when any callback's sender argument was not the converter that was attached.
    bool wrongSender = false;

    // Each conversion should end in exactly one finish or one error, so the tests wait for this
    // count to reach the number of files started.
    int ends() const { return int(finished.size()) + errors; }

    // Replaces all three callbacks; with withError false OnError stays null, and failures then
    // arrive through OnFinished with failed set to 1.
    void attach(TPipeConvert &c, bool withError = true)
    {
        // The converter is captured by reference, so it and this Events must outlive every
        // callback.
        const auto check = [this, &c](TPipeConvert *sender) {
            offMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
            wrongSender |= sender != &c;
        };
        // A failed QCOMPARE returns from the lambda before the position is recorded, and marks the
        // running test as failed.
        c.OnStatus = [this, check](TPipeConvert *s, quint8 kind, qint32 min, qint32 max, qint32 position) {
            check(s);
            QCOMPARE(kind, quint8(6));
            QCOMPARE(min, 0);
            QCOMPARE(max, 100);
            positions.append(position);
        };
        c.OnFinished = [this, check](TPipeConvert *s, quint8 failed) {
            check(s);
            finished.append(failed);
        };
        // Cleared first so that an earlier handler does not survive a call with withError false.
        c.OnError = nullptr;
        if (withError)
            c.OnError = [this, check](TPipeConvert *s) {
                check(s);
                ++errors;
            };
    }
};

// The pid a script wrote; 0 when the file is missing or unreadable, which processExists treats as
// no process.
int pidIn(const QString &pidFile)
{
    QFile f(pidFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
}

bool processExists(const QString &pidFile)
{
    const int pid = pidIn(pidFile);
    // Signal 0 only tests whether the pid exists; an ended but unreaped child still exists, so
    // false here also means it was reaped.
    return pid > 0 && ::kill(pid, 0) == 0;
}

int openDescriptors()
{
    // The entries for pipes and sockets link to nothing on disk, which is why QDir::System is
    // needed to count them along with plain files.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// What ffprobe says of the first stream, as key=value lines.
QString streamOf(const QString &file)
{
    // "-of default=nw=1" prints bare key=value lines without section wrappers, which the callers
    // search with contains; a failed ffprobe gives an empty string.
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("stream=codec_name,sample_rate,channels,bit_rate"), QStringLiteral("-of"),
             QStringLiteral("default=nw=1"), file});
    p.waitForFinished(60000);
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

// The converter and its worker thread, with the real encoder and, for what it cannot be made to do on
// demand, small stand-in scripts.
class TestPipeConvert : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    // With the real encoder
    void convertsAClipAndReportsProgressInTens();
    void namesWithTheWordDurationConvert_data();
    void namesWithTheWordDurationConvert();
    void awkwardFileNamesReachTheEncoderWhole();
    void streamOfUnknownLengthConvertsWithoutProgress();
    void nextFileCanStartFromTheEndReport();
    void unreadableInputFails();
    void missingEncoderFailsWithoutAnyMessage();

    // The encoder's verdict
    void outputBufferTooSmallStillCountsAsSuccess();
    void nonZeroExitFails();
    void unreadableDurationLeavesTheVerdictToTheEncoder();
    void durationLineCutBetweenReadsStillGivesProgress();

    // Whatever the encoder does, one report and nothing left behind
    void badEncoderEndsWithOneReport_data();
    void badEncoderEndsWithOneReport();

    // Stopping
    void stopEndsTheEncoderAndReportsTheFileAsFailed();
    void stopReachesASilentEncoder();
    void stopWithNothingRunningDoesNothing();
    void startWhileConvertingIsRefused();
    void destroyingTheConverterEndsItsWorkerQuietly();

    // Pausing
    void pauseStopsARealEncoderAndResumeFinishesIt();

private:
    QString encoderScript(const QString &body);
    QString input(const QString &name);

    // Holds every clip, script and output, and is removed along with the test object.
    QTemporaryDir m_dir;
    // Numbers the scripts so each call writes a fresh file.
    int m_scripts = 0;
};

void TestPipeConvert::initTestCase()
{
    // Stops the whole run early when ffmpeg is not on the path or the temporary directory could
    // not be made.
    QVERIFY(!TestMedia::ffmpeg().isEmpty());
    QVERIFY(m_dir.isValid());
}

void TestPipeConvert::cleanup()
{
    // Lets the last worker release its encoder and free itself.
    QTest::qWait(200);
}

QString TestPipeConvert::encoderScript(const QString &body)
{
    // Named encoder1, encoder2 and so on.
    const QString path = m_dir.filePath(QStringLiteral("encoder%1").arg(++m_scripts));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // $3 is the input file: the one after -y -i.
    f.write(("#!/bin/sh\necho $$ > \"$3.pid\"\n" + body + "\n").toLocal8Bit());
    // The execute bit lets the converter run the file directly, and the first line selects
    // /bin/sh.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Creates an empty file, or empties an existing one, so the path exists; this empty content is
// what the real encoder rejects in unreadableInputFails. Returns an empty string when the file
// cannot be opened.
QString TestPipeConvert::input(const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) ? path : QString();
}

void TestPipeConvert::convertsAClipAndReportsProgressInTens()
{
    const QString clip = m_dir.filePath(QStringLiteral("clip one.mkv"));
    // Ten seconds long, so the progress passes through several tens before it reaches 100.
    QVERIFY(TestMedia::make(clip, {10.0, true, true, {}}));
    const QString out = m_dir.filePath(QStringLiteral("clip one.mp3"));

    TPipeConvert c;
    Events e;
    e.attach(c);
    // The arguments form a command line, and quoteArgument keeps the blank in "clip one.mp3"
    // inside one argument.
    c.Start(clip, TestMedia::ffmpeg(),
            QStringLiteral("-acodec libmp3lame -ab 128k -ac 1 -ar 22050 ") + quoteArgument(out));
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 60000);
    QCOMPARE(e.finished, QList<quint8>{0});
    QVERIFY(!e.positions.isEmpty());
    for (const qint32 p : e.positions)
        QCOMPARE(p % 10, 0);
    // The last report is exactly 100, and LastPosition still holds it after the end.
    QCOMPARE(e.positions.last(), 100);
    QCOMPARE(c.LastPosition(), 100);
    QVERIFY(!e.offMainThread);
    QVERIFY(!e.wrongSender);
    QVERIFY(!c.isConverting());
    QCOMPARE(c.failureText(), QString());
    // Shows the options reached the encoder: mono, 22050 Hz, 128 kb/s mp3.
    const QString stream = streamOf(out);
    for (const char *expected : {"codec_name=mp3", "sample_rate=22050", "channels=1", "bit_rate=128000"})
        QVERIFY2(stream.contains(QLatin1String(expected)), qPrintable(stream));
}

void TestPipeConvert::namesWithTheWordDurationConvert_data()
{
    QTest::addColumn<QString>("name");
    // The word in the file name appears in the encoder's console output, where it must not be
    // taken for the duration line.
    QTest::newRow("in a line") << QStringLiteral("Duration: a day");
    // The encoder prints the names as they are: a line that starts with the mark and holds no time.
    QTest::newRow("after a line break") << QStringLiteral("a\n  Duration: b");
}

void TestPipeConvert::namesWithTheWordDurationConvert()
{
    QFETCH(QString, name);
    const QString clip = m_dir.filePath(name + QStringLiteral(".mkv"));
    // The title metadata puts the word into the output a second time.
    QVERIFY(TestMedia::make(clip, {1.0, true, true, {"-metadata", "title=Duration"}}));
    const QString out = m_dir.filePath(name + QStringLiteral(".mp3"));

    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(clip, TestMedia::ffmpeg(),
            QStringLiteral("-acodec libmp3lame -ab 128k -ac 2 -ar 44100 ") + quoteArgument(out));
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 60000);
    QVERIFY2(e.finished == QList<quint8>{0}, qPrintable(c.failureText()));
    QVERIFY(QFileInfo(out).size() > 0);
    // The real duration line was read all the same.
    QCOMPARE(e.positions.value(e.positions.size() - 1), 100);
}

void TestPipeConvert::awkwardFileNamesReachTheEncoderWhole()
{
    // Blanks, quotes that could smuggle in options, letters beyond ASCII.
    const QString name = QStringLiteral("it's \"a\" -f null \"b\" \u00f1\u00fc\u65e5");
    const QString clip = m_dir.filePath(name + QStringLiteral(".mkv"));
    QVERIFY(TestMedia::make(clip, {1.0, true, true, {}}));
    const QString out = m_dir.filePath(name + QStringLiteral(".wav"));

    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(clip, TestMedia::ffmpeg(), QStringLiteral("-vn ") + quoteArgument(out));
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 60000);
    QVERIFY2(e.finished == QList<quint8>{0}, qPrintable(c.failureText()));
    // Given a .wav name and no codec, ffmpeg writes pcm_s16le, so this shows the file named in the
    // arguments was written.
    QVERIFY(streamOf(out).contains(QStringLiteral("codec_name=pcm_s16le")));
}

void TestPipeConvert::streamOfUnknownLengthConvertsWithoutProgress()
{
    // Read through a named pipe, the input has no length the encoder can tell: "Duration: N/A".
    const QString clip = m_dir.filePath(QStringLiteral("stream.ts"));
    QVERIFY(TestMedia::make(clip, {2.0, true, true, {}}));
    const QString fifo = m_dir.filePath(QStringLiteral("stream fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess feeder;
    // The names are passed as $0 and $1 so their blanks survive; cat blocks until the encoder
    // opens the FIFO for reading.
    feeder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"), QStringLiteral("cat \"$0\" > \"$1\""), clip, fifo});
    const QString out = m_dir.filePath(QStringLiteral("stream.wav"));

    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(fifo, TestMedia::ffmpeg(), QStringLiteral("-vn ") + quoteArgument(out));
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 60000);
    QVERIFY2(e.finished == QList<quint8>{0}, qPrintable(c.failureText()));
    // With no length there is nothing to take a percentage of, so no status is raised at all.
    QVERIFY(e.positions.isEmpty());
    QVERIFY(streamOf(out).contains(QStringLiteral("codec_name=pcm_s16le")));
    // cat exits 0 only if the whole clip was written, which means the encoder read the stream to
    // its end.
    QTRY_COMPARE_WITH_TIMEOUT(feeder.state(), QProcess::NotRunning, 60000);
    QCOMPARE(feeder.exitCode(), 0);
}

// Starts the next file from inside OnFinished; this only works if the converter no longer counts
// as converting by then, since Start throws otherwise.
void TestPipeConvert::nextFileCanStartFromTheEndReport()
{
    QStringList clips;
    for (const char *name : {"first.mkv", "second.mkv"}) {
        clips << m_dir.filePath(QLatin1String(name));
        QVERIFY(TestMedia::make(clips.last(), {1.0, true, true, {}}));
    }
    TPipeConvert c;
    Events e;
    e.attach(c);
    QList<qint32> indexes;
    const auto startRow = [&](qint32 row) {
        // Set before Start and read back in the callback, so the index must come through the
        // conversion unchanged.
        c.ListIndex = row;
        c.Start(clips[row], TestMedia::ffmpeg(),
                QStringLiteral("-vn -ac 1 -ar 8000 ") + quoteArgument(clips[row] + QStringLiteral(".wav")));
    };
    // Replaces the handler that attach set; statuses and errors still go to Events.
    c.OnFinished = [&](TPipeConvert *, quint8 failed) {
        e.finished.append(failed);
        indexes.append(c.ListIndex);
        if (c.ListIndex + 1 < clips.size())
            startRow(c.ListIndex + 1);
    };
    startRow(0);
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 2, 60000);
    QCOMPARE(e.finished, (QList<quint8>{0, 0}));
    QCOMPARE(indexes, (QList<qint32>{0, 1}));
    // The second output shows the Start made inside the callback really ran.
    QVERIFY(QFile::exists(clips[1] + QStringLiteral(".wav")));
}

void TestPipeConvert::unreadableInputFails()
{
    const QString bogus = input(QStringLiteral("not a video.avi"));
    // With an error handler the failure reaches only OnError; without one it arrives as OnFinished
    // with 1. Either way failureText holds the encoder's last line.
    for (const bool withError : {true, false}) {
        TPipeConvert c;
        Events e;
        e.attach(c, withError);
        c.Start(bogus, TestMedia::ffmpeg(), quoteArgument(m_dir.filePath(QStringLiteral("x.wav"))));
        QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 60000);
        QCOMPARE(e.errors, withError ? 1 : 0);
        QCOMPARE(e.finished, withError ? QList<quint8>{} : QList<quint8>{1});
        // The encoder's last line tells why.
        QVERIFY2(c.failureText().endsWith(QStringLiteral("Invalid data found when processing input")),
                 qPrintable(c.failureText()));
    }
}

void TestPipeConvert::missingEncoderFailsWithoutAnyMessage()
{
    TPipeConvert c;
    Events e;
    e.attach(c);
    // The program path does not exist, so the run fails before the encoder could print anything.
    c.Start(input(QStringLiteral("a.avi")), m_dir.filePath(QStringLiteral("no/ffmpeg")),
            QStringLiteral("\"a.wav\""));
    QTRY_COMPARE(e.ends(), 1);
    QCOMPARE(e.errors, 1);
    QVERIFY(e.positions.isEmpty());
    QVERIFY(c.failureText().startsWith(QStringLiteral("Failed to execute ")));
    // The failure text is built from the start attempt itself, ending in " : 2".
    QVERIFY(c.failureText().endsWith(QStringLiteral(" : 2")));
}

void TestPipeConvert::outputBufferTooSmallStillCountsAsSuccess()
{
    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(input(QStringLiteral("b.avi")),
            encoderScript(QStringLiteral("echo 'Duration: 00:00:04.00, start: 0.0' >&2\n"
                                         "echo '[mp3] output buffer too small' >&2\nexit 1")),
            QStringLiteral("\"b.wav\""));
    QTRY_COMPARE(e.ends(), 1);
    QCOMPARE(e.finished, QList<quint8>{0});
}

void TestPipeConvert::nonZeroExitFails()
{
    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(input(QStringLiteral("c.avi")), encoderScript(QStringLiteral("echo 'some trouble' >&2\nexit 1")),
            QStringLiteral("\"c.wav\""));
    QTRY_COMPARE(e.ends(), 1);
    QCOMPARE(e.errors, 1);
    // On a nonzero exit the failure text is the last line the encoder wrote.
    QCOMPARE(c.failureText(), QStringLiteral("some trouble"));
}

void TestPipeConvert::unreadableDurationLeavesTheVerdictToTheEncoder()
{
    const QString in = input(QStringLiteral("d.avi"));
    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(
        in,
        encoderScript(QStringLiteral("echo '  Duration: 02:46.90, start: 0.000000, bitrate: N/A'; sleep 0.2\n"
                                     "printf 'size= 1kB time=00:00:01.00 bitrate=1\\r'; sleep 0.2\n"
                                     "echo '  Duration: 00:00:10.00, start: 0.0'; sleep 0.2\n"
                                     "printf 'size= 1kB time=00:00:05.00 bitrate=1\\r'")),
        QStringLiteral("\"d.wav\""));
    QTRY_COMPARE(e.ends(), 1);
    QCOMPARE(e.finished, QList<quint8>{0});
    // No progress until a duration could be read.
    QCOMPARE(e.positions, QList<qint32>{50});
}

void TestPipeConvert::durationLineCutBetweenReadsStillGivesProgress()
{
    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(input(QStringLiteral("cut.avi")),
            encoderScript(QStringLiteral("printf 'Input #0\\n  Dura' >&2; sleep 0.2\n"
                                         "printf 'tion: 00:00:10.00, start: 0.0\\n' >&2; sleep 0.2\n"
                                         "printf 'size= 1kB time=00:00:05.00 bitrate=1\\r' >&2")),
            QStringLiteral("\"cut.wav\""));
    QTRY_COMPARE(e.ends(), 1);
    QCOMPARE(e.finished, QList<quint8>{0});
    QCOMPARE(e.positions, QList<qint32>{50});
}

void TestPipeConvert::badEncoderEndsWithOneReport_data()
{
    QTest::addColumn<QString>("body"); // of the encoder script; none: no encoder at all
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("stall");     // seconds; 0: no limit
    QTest::addColumn<QString>("check"); // what the output check says; none: no check
    QTest::addColumn<int>("failed");
    QTest::addColumn<QString>("why");

    // Each row must end in exactly one OnFinished call, because OnError is left off, carrying the
    // given failed flag and a failure text that starts with why.
    QTest::newRow("missing") << QString() << false << 0 << QString() << 1
                             << QStringLiteral("Failed to execute ");
    QTest::newRow("exit 1") << QStringLiteral("echo 'no luck' >&2\nexit 1") << false << 0 << QString() << 1
                            << QStringLiteral("no luck");
    // The shell kills itself with SIGSEGV; 139 is 128 plus that signal's number, 11.
    QTest::newRow("crash") << QStringLiteral("kill -SEGV $$") << false << 0 << QString() << 1
                           << QStringLiteral("The encoder ended with exit status 139");
    // Three hundred lines of invalid bytes, NULs, escape codes and fragments of both marks; the
    // script then exits 0, so the row expects a success.
    QTest::newRow("garbage")
        << QStringLiteral(
               "i=0; while [ $i -lt 300 ]; do printf 'Dur\\377ation: time=x \\000\\033[2J ,::\\r'; "
               "i=$((i+1)); done")
        << false << 0 << QString() << 0 << QString();
    QTest::newRow("nothing") << QStringLiteral("exit 0") << false << 0 << QString() << 0 << QString();
    // No line to quote, so the failure text comes from the exit code.
    QTest::newRow("nothing, exit 3") << QStringLiteral("exit 3") << false << 0 << QString() << 1
                                     << QStringLiteral("The encoder ended with exit status 3");
    // The check would return "x", yet the stopped file still reads "Stopped", so the check has no
    // say here.
    QTest::newRow("hangs") << QStringLiteral("exec sleep 60") << true << 0 << QStringLiteral("x") << 1
                           << QStringLiteral("Stopped");
    // With both outputs closed, no end-of-file on the pipes tells the converter anything, and the
    // stop must still end the process.
    QTest::newRow("hangs with its output closed") << QStringLiteral("exec >&- 2>&-; exec sleep 60") << true
                                                  << 0 << QString() << 1 << QStringLiteral("Stopped");
    // Something the encoder started holds the pipe open after the encoder's end.
    QTest::newRow("leaves a descendant") << QStringLiteral("sleep 60 & echo $! > \"$3.extra\"; exit 0")
                                         << false << 0 << QString() << 0 << QString();
    // The encoder's own bytes, those that are not UTF-8 included.
    QTest::newRow("undecodable bytes")
        << QStringLiteral("printf 'caf\\351 failed' >&2; exit 1") << false << 0 << QString() << 1
        << QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(" failed");

    // The output check has the last word on a success, and only there.
    const QString noAudio = QStringLiteral("the encoder wrote no audio");
    QTest::newRow("exit 0, check fails") << QStringLiteral("exit 0") << false << 0 << noAudio << 1 << noAudio;
    QTest::newRow("output buffer too small, check fails")
        << QStringLiteral("echo '[mp3] output buffer too small' >&2; exit 1") << false << 0 << noAudio << 1
        << noAudio;
    // An empty but non-null check still installs a Verify, and its empty answer counts as passing.
    QTest::newRow("exit 0, check passes")
        << QStringLiteral("exit 0") << false << 0 << QStringLiteral("") << 0 << QString();
    // On a failed exit the exit code decides the outcome, and the check is never consulted.
    QTest::newRow("exit 3, not checked") << QStringLiteral("exit 3") << false << 0 << noAudio << 1
                                         << QStringLiteral("The encoder ended with exit status 3");

    // The watchdog: no output, or only a progress line that does not move, for the whole limit.
    const QString stalled = QStringLiteral("the encoder stopped responding");
    // A limit of 1 s: silence, closed outputs, or the same time= repeated all end with the stalled
    // text.
    QTest::newRow("stalls silent") << QStringLiteral("exec sleep 60") << false << 1 << QString() << 1
                                   << stalled;
    QTest::newRow("stalls with its output closed")
        << QStringLiteral("exec >&- 2>&-; exec sleep 60") << false << 1 << QString() << 1 << stalled;
    QTest::newRow("stalls repeating its progress")
        << QStringLiteral(
               "while :; do printf 'size= 1kB time=00:00:05.00 bitrate=1\\r' >&2; sleep 0.05; done")
        << false << 1 << QString() << 1 << stalled;
    // The time advances every 0.5 s, under the 1 s limit, so the run lasts 2 s in all and still
    // succeeds.
    QTest::newRow("slow but advancing")
        << QStringLiteral("for t in 1 2 3 4; do printf 'size= 1kB time=00:00:0%s.00 bitrate=1\\r' $t >&2; "
                          "sleep 0.5; done")
        << false << 1 << QString() << 0 << QString();
}

void TestPipeConvert::badEncoderEndsWithOneReport()
{
    QFETCH(QString, body);
    QFETCH(bool, stop);
    QFETCH(int, stall);
    QFETCH(QString, check);
    QFETCH(int, failed);
    QFETCH(QString, why);

    // Named after the data row, so each row's pid file is its own.
    const QString in = input(QStringLiteral("bad %1.avi").arg(QTest::currentDataTag()));
    // A null body stands for a missing encoder, given as a path that does not exist.
    const QString encoder = body.isNull() ? m_dir.filePath(QStringLiteral("no/ffmpeg")) : encoderScript(body);
    const int descriptors = openDescriptors();
    // The process starts with no children, so the final check can compare against an empty list.
    QCOMPARE(Processes::childrenOf(), QList<int>{});
    {
        TPipeConvert c;
        Events e;
        e.attach(c, false);
        // Stays false whether Verify never runs or runs off the main thread; it is atomic because
        // Verify may write it from another thread.
        std::atomic<bool> checkedOnMainThread = false;
        if (!check.isNull())
            c.Verify = [&checkedOnMainThread, check](std::vector<LoudnessMeter> &) {
                checkedOnMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                return check;
            };
        // 0 turns the watchdog off.
        c.setStallTimeout(stall);
        c.Start(in, encoder, QStringLiteral("\"bad.wav\""));
        if (stop) {
            // Stops only once the script has recorded its pid, so a process is surely running.
            QTRY_VERIFY(processExists(in + QStringLiteral(".pid")));
            c.Stop();
        }
        QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 20000);
        QVERIFY2(c.failureText().startsWith(why), qPrintable(c.failureText()));
        QCOMPARE(e.finished, QList<quint8>{quint8(failed)});
        QVERIFY(!c.isConverting());
        QVERIFY(!checkedOnMainThread);
        // A second report arriving late would show up here.
        QTest::qWait(100);
        QCOMPARE(e.ends(), 1);
    }
    // The leftover sleep from "leaves a descendant" is ended here.
    if (const int extra = pidIn(in + QStringLiteral(".extra")))
        ::kill(extra, SIGKILL);
    // childrenOf also lists ended but unreaped children, so an empty list means every encoder was
    // reaped as well.
    QTRY_COMPARE(Processes::childrenOf(), QList<int>{});
    // Every pipe the converter opened has been closed again.
    QTRY_COMPARE(openDescriptors(), descriptors);
}

void TestPipeConvert::stopEndsTheEncoderAndReportsTheFileAsFailed()
{
    const QString in = input(QStringLiteral("e.avi"));
    TPipeConvert c;
    Events e;
    e.attach(c);
    c.Start(in,
            encoderScript(QStringLiteral("echo 'Duration: 00:01:40.00, start: 0.0' >&2; sleep 0.3\n"
                                         "while :; do printf 'size= 1kB time=00:00:50.00 bitrate=1\\r' >&2; "
                                         "sleep 0.05; done")),
            QStringLiteral("\"e.wav\""));
    QTRY_VERIFY_WITH_TIMEOUT(!e.positions.isEmpty(), 20000);
    QCOMPARE(e.positions.first(), 50);
    c.Stop();
    // A stopped file is a failure: with a handler set it arrives as one error with the text
    // "Stopped", and the encoder is gone.
    QTRY_COMPARE(e.ends(), 1);
    // The output is cut short: not a success.
    QCOMPARE(e.errors, 1);
    QVERIFY(e.finished.isEmpty());
    QCOMPARE(c.failureText(), QStringLiteral("Stopped"));
    QVERIFY(!processExists(in + QStringLiteral(".pid")));
}

void TestPipeConvert::stopReachesASilentEncoder()
{
    const QString in = input(QStringLiteral("f.avi"));
    TPipeConvert c;
    Events e;
    e.attach(c, false);
    // No output ever arrives to wake a reader, so Stop alone has to end the process.
    c.Start(in, encoderScript(QStringLiteral("exec sleep 60")), QStringLiteral("\"f.wav\""));
    QTRY_VERIFY(processExists(in + QStringLiteral(".pid")));
    c.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 20000);
    QCOMPARE(e.finished, QList<quint8>{1});
    QVERIFY(!processExists(in + QStringLiteral(".pid")));
}

void TestPipeConvert::stopWithNothingRunningDoesNothing()
{
    TPipeConvert c;
    Events e;
    e.attach(c);
    // A Stop before any Start, and another after the end, must raise no report of their own.
    c.Stop();
    c.Start(input(QStringLiteral("g.avi")), encoderScript(QStringLiteral("exit 0")),
            QStringLiteral("\"g.wav\""));
    QTRY_COMPARE(e.ends(), 1);
    c.Stop();
    QTest::qWait(100);
    QCOMPARE(e.finished, QList<quint8>{0});
    QCOMPARE(e.ends(), 1);
}

void TestPipeConvert::startWhileConvertingIsRefused()
{
    const QString in = input(QStringLiteral("h.avi"));
    TPipeConvert c;
    Events e;
    e.attach(c);
    const QString encoder = encoderScript(QStringLiteral("exec sleep 60"));
    c.Start(in, encoder, QStringLiteral("\"h.wav\""));
    QVERIFY(c.isConverting());
    // A second Start while the first is still running throws; Stop then clears the first run away.
    QVERIFY_THROWS_EXCEPTION(Exception, c.Start(in, encoder, QStringLiteral("\"h.wav\"")));
    c.Stop();
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 20000);
}

void TestPipeConvert::destroyingTheConverterEndsItsWorkerQuietly()
{
    const QString in = input(QStringLiteral("i.avi"));
    Events e;
    {
        TPipeConvert c;
        e.attach(c);
        // The converter is destroyed while its encoder still runs.
        c.Start(in, encoderScript(QStringLiteral("exec sleep 60")), QStringLiteral("\"i.wav\""));
        QTRY_VERIFY(processExists(in + QStringLiteral(".pid")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!processExists(in + QStringLiteral(".pid")), 20000);
    QTest::qWait(200);
    // A destroyed converter ends its encoder but raises no report at all.
    QCOMPARE(e.ends(), 0);
}

void TestPipeConvert::pauseStopsARealEncoderAndResumeFinishesIt()
{
    const QString clip = m_dir.filePath(QStringLiteral("paused.mkv"));
    // Audio only; the arealtime filter encodes at playing speed, so the 4 s clip is still being
    // encoded when the pause comes.
    QVERIFY(TestMedia::make(clip, {4.0, false, true, {}}));
    const QString out = m_dir.filePath(QStringLiteral("paused.mp3"));

    TPipeConvert c;
    Events e;
    e.attach(c);
    // Paused longer than the stall limit: a pause is no stall.
    c.setStallTimeout(1);
    // Encoded at the pace it plays, so it is still at work when paused.
    c.Start(clip, TestMedia::ffmpeg(),
            QStringLiteral("-af arealtime -acodec libmp3lame ") + quoteArgument(out));
    // The encoder is the test process's only child, so its pid is the one to watch.
    QTRY_COMPARE_WITH_TIMEOUT(Processes::childrenOf().size(), 1, 20000);
    const int encoder = Processes::childrenOf().constFirst();
    QTRY_VERIFY_WITH_TIMEOUT(!e.positions.isEmpty(), 20000);
    c.pause();
    QVERIFY(c.isPaused());
    // The /proc state 'T' means the process is stopped.
    QTRY_COMPARE(Processes::state(encoder), 'T');
    // 2.5 s is longer than the 1 s limit; the process stays stopped and no report comes, so the
    // watchdog does not fire during a pause.
    QTest::qWait(2500);
    QCOMPARE(Processes::state(encoder), 'T');
    QCOMPARE(e.ends(), 0);
    c.resume();
    // After resuming the process may be running, sleeping, or already finished and reaped, which
    // state() gives as 0.
    QTRY_VERIFY(Processes::state(encoder) == 'R' || Processes::state(encoder) == 'S' ||
                Processes::state(encoder) == 0);
    QTRY_COMPARE_WITH_TIMEOUT(e.ends(), 1, 60000);
    QCOMPARE(e.finished, QList<quint8>{0});
    QVERIFY2(streamOf(out).contains(QStringLiteral("codec_name=mp3")), qPrintable(c.failureText()));
}

QTEST_GUILESS_MAIN(TestPipeConvert)
#include "tst_pipeconvert.moc"
