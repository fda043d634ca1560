// The unattended program driven from outside: arguments, files, signals and result lines.
#include "apptest.h"
#include "processes.h"
#include "testmedia.h"

#include "batch/resultline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the marker "<missing>" instead of an empty array when the file cannot be opened, so a
// missing file never compares equal to empty content; processGone relies on this marker to see
// that a /proc entry has vanished.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &data, bool executable = false)
{
    // When the open fails, QVERIFY records the failure and returns from this helper only, so the
    // calling test goes on running.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    // The owner's execute bit lets the fake encoder script written by start() be run through PATH
    // as a program.
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Temporary files of the encoder that outlived their run.
QStringList leftovers(const QString &folder)
{
    // The pattern needs QDir::Hidden because the temporary names begin with a dot, e.g.
    // ".a.mp3.tolvane-999999999.part" from existingOutputs; an empty list means nothing
    // half-written remains in the folder.
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

// Gone or a zombie: a killed orphan may wait for a reaper that this machine's first process is not.
bool processGone(qint64 pid)
{
    // Polls for up to 5000 ms and processes events between tries.
    return QTest::qWaitFor(
        [pid] {
            const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
            // A stat line reads "pid (comm) state ...". The last ')' is used so that a command
            // name containing parentheses is skipped whole, and +2 steps over ") " to the state
            // letter. For example, in "1234 (sleep) Z" the ')' is at index 11, so index 13 holds
            // 'Z'.
            return stat == "<missing>" || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
        },
        5000);
}

} // namespace

class TestDataSafety : public QObject
{
    Q_OBJECT

private:
    // m_media holds the one generated clip for the whole run, because initTestCase fills it once;
    // m_work is emptied before every test by init().
    QTemporaryDir m_media;
    QTemporaryDir m_work;
    // Set in initTestCase; tests copy it under other names and never convert it in place.
    QString m_source; // a good clip

    QString work(const QString &name) const { return m_work.filePath(name); }
    // With an empty name this yields the out/ folder itself. That path goes into the settings as
    // output= and is also used to list leftovers.
    QString out(const QString &name) const { return m_work.filePath(QStringLiteral("out/") + name); }

    // The real program, unattended and without a display, converting into out/ with these settings.
    QProcess *start(const QStringList &arguments, const QByteArray &settings = {},
                    const QString &fakeEncoder = {})
    {
        // Parented to the test object, so a process that run() does not delete is still freed
        // along with the object.
        auto *p = new QProcess(this);
        const QString home = work(QStringLiteral("config"));
        // The config folder is passed to AppTest::headlessEnvironment below, so the program reads
        // this settings file and not the user's own.
        QDir().mkpath(home + QStringLiteral("/Morvexa"));
        writeFile(home + QStringLiteral("/Morvexa/quorrel.conf"),
                  "[Settings]\noutput=" + QFile::encodeName(out(QString())) + '\n' + settings);
        QProcessEnvironment env = AppTest::headlessEnvironment(home);
        if (!fakeEncoder.isEmpty()) {
            const QString bin = work(QStringLiteral("bin"));
            QDir().mkpath(bin);
            // The fake encoder is a shell script named ffmpeg whose body is the caller's text
            // after the shebang line.
            writeFile(bin + QStringLiteral("/ffmpeg"), "#!/bin/sh\n" + fakeEncoder.toUtf8(), true);
            // Prepended to PATH so that this script is found before any installed ffmpeg.
            env.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
            // The scripts in this file write their own PID ($$) to this path, so the test can find
            // the encoder process.
            env.insert(QStringLiteral("PIDFILE"), work(QStringLiteral("encoder.pid")));
        }
        p->setProcessEnvironment(env);
        // Relative arguments such as "clip.avi" or "./-y.avi" resolve against m_work.
        p->setWorkingDirectory(m_work.path());
        // "/AUTOMATE" always comes first, then the caller's arguments in order.
        p->start(QStringLiteral(TOLVANE_EXECUTABLE), QStringList{QStringLiteral("/AUTOMATE")} + arguments);
        return p;
    }

    struct Result
    {
        // Stays -1 when the program did not finish within run()'s time limit.
        int exitCode = -1;
        QList<QByteArray> lines;
        QByteArray errors;
    };
    Result run(const QStringList &arguments, const QByteArray &settings = {}, const QString &fakeEncoder = {})
    {
        QProcess *p = start(arguments, settings, fakeEncoder);
        Result r;
        // After 60 s the process is killed, and an empty Result with exitCode -1 is returned, so
        // the caller's checks fail rather than hang.
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished();
            return r;
        }
        r.exitCode = p->exitCode();
        r.lines = p->readAllStandardOutput().split('\n');
        // Splitting on '\n' leaves an empty entry after the final newline. Removing empty entries
        // turns one printed result line into exactly one element.
        r.lines.removeAll(QByteArray());
        r.errors = p->readAllStandardError();
        delete p;
        return r;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_source = m_media.filePath(QStringLiteral("clip.avi"));
        // Every later test copies this clip, so a failure here makes their copies fail as well.
        QVERIFY(TestMedia::make(m_source, {1.0, true, true, {}}));
    }
    void init()
    {
        // This deletes the work folder itself, but QTemporaryDir keeps its path. mkpath on out/
        // then recreates both the work folder and out/.
        QDir(m_work.path()).removeRecursively();
        QDir().mkpath(out(QString()));
    }

    // What is already under the output's name is never lost, and never written through.
    void existingOutputs_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QString>("outputName");

        // Input with no video and an old output: the conversion fails, and with overwrite
        // requested "OLD" must still be there afterwards.
        QTest::newRow("failure keeps the old file") << "broken" << QStringList{"--existing=overwrite"}
                                                    << QByteArray() << QByteArray("Failed") << "a.mp3";
        // Prompting is on and there is no stored policy; nobody answers in an unattended run, so
        // the file counts as not to be overwritten and is Skipped.
        QTest::newRow("unanswered question is No")
            << "old" << QStringList() << QByteArray("askoverwrite=1\n") << QByteArray("Skipped") << "a.mp3";
        // With existing=2 stored, the row expects the numbered name "a (1).mp3" while a.mp3 keeps
        // "OLD".
        QTest::newRow("stored keep-both still applies")
            << "old" << QStringList() << QByteArray("askoverwrite=1\nexisting=2\n") << QByteArray("Done!")
            << "a (1).mp3";
        QTest::newRow("explicit overwrite replaces")
            << "old" << QStringList{"--existing=overwrite"} << QByteArray() << QByteArray("Done!") << "a.mp3";
        QTest::newRow("prompting off: stored policy")
            << "old" << QStringList() << QByteArray("askoverwrite=0\n") << QByteArray("Done!") << "a.mp3";
        // The output name is a symlink to the input itself, so writing through it would destroy
        // the source; the run must fail and say "is a source file".
        QTest::newRow("link to the source fails") << "link-to-source" << QStringList{"--existing=overwrite"}
                                                  << QByteArray() << QByteArray("Failed") << "a.mp3";
        // A link pointing at a file that does not exist, with skip: nothing may be created at the
        // link's target (checked as nowhere.mp3).
        QTest::newRow("dangling link is skipped") << "dangling" << QStringList{"--existing=skip"}
                                                  << QByteArray() << QByteArray("Skipped") << "a.mp3";
        // A link to elsewhere.txt with overwrite: the link itself becomes a real file, and
        // elsewhere.txt keeps "unrelated".
        QTest::newRow("link is replaced, not its target")
            << "link-elsewhere" << QStringList{"--existing=overwrite"} << QByteArray() << QByteArray("Done!")
            << "a.mp3";
        // A stale .part from an earlier run sits in out/, and the run must leave none behind.
        QTest::newRow("crash leftover is removed") << "leftover" << QStringList{"--existing=overwrite"}
                                                   << QByteArray() << QByteArray("Done!") << "a.mp3";
    }
    void existingOutputs()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, options);
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, status);
        QFETCH(QString, outputName);

        const QString input = work(QStringLiteral("a.avi"));
        if (setup == QLatin1String("broken"))
            writeFile(input, "no video in here");
        else
            QVERIFY(QFile::copy(m_source, input));
        // Read before the run so the input can be shown to be byte-for-byte unchanged afterwards.
        const QByteArray sourceBytes = readAll(input);
        const QString target = work(QStringLiteral("elsewhere.txt"));
        // Written in every row, though only link-elsewhere points at it; every row checks that it
        // is unchanged.
        writeFile(target, "unrelated");
        const QString output = out(QStringLiteral("a.mp3"));
        if (setup == QLatin1String("old") || setup == QLatin1String("broken") ||
            setup == QLatin1String("leftover"))
            writeFile(output, "OLD");
        else if (setup == QLatin1String("link-to-source"))
            QVERIFY(QFile::link(input, output));
        else if (setup == QLatin1String("dangling"))
            QVERIFY(QFile::link(work(QStringLiteral("nowhere.mp3")), output));
        else if (setup == QLatin1String("link-elsewhere"))
            QVERIFY(QFile::link(target, output));
        if (setup == QLatin1String("leftover"))
            writeFile(out(QStringLiteral(".a.mp3.tolvane-999999999.part")), "cut");

        // The options follow the input on the command line.
        const Result r = run(QStringList{input} + options, settings);
        QCOMPARE(r.lines.size(), 1);
        // A result line starts with the status and a tab; QVERIFY2 prints the whole line on
        // failure.
        QVERIFY2(r.lines.at(0).startsWith(status + '\t'), r.lines.at(0));
        // Only Failed gives exit code 2; Skipped and Done! both give 0.
        QCOMPARE(r.exitCode, status == "Failed" ? 2 : 0);
        QVERIFY(leftovers(out(QString())).isEmpty());
        // Sources and what links point at are never written.
        QCOMPARE(readAll(input), sourceBytes);
        QCOMPARE(readAll(target), QByteArray("unrelated"));
        // The dangling link's target must not have been created by writing through the link.
        QVERIFY(!QFileInfo::exists(work(QStringLiteral("nowhere.mp3"))));
        if (status == "Done!") {
            // A Done! line ends with a tab and the output path, which is "a (1).mp3" in the
            // keep-both row.
            QVERIFY2(r.lines.at(0).endsWith('\t' + QFile::encodeName(out(outputName))), r.lines.at(0));
            QVERIFY(!QFileInfo(out(outputName)).isSymLink());
            // More than 1000 bytes shows real encoded audio, not the three-byte "OLD".
            QVERIFY(readAll(out(outputName)).size() > 1000);
        }
        if (setup == QLatin1String("link-to-source"))
            QVERIFY2(r.lines.at(0).contains("is a source file"), r.lines.at(0));
        // Runs that did not reach Done! leave the old bytes in place.
        if (status != "Done!" && (setup == QLatin1String("old") || setup == QLatin1String("broken")))
            QCOMPARE(readAll(output), QByteArray("OLD"));
        // When a numbered name was made, the original a.mp3 must still hold "OLD".
        if (outputName != QLatin1String("a.mp3"))
            QCOMPARE(readAll(output), QByteArray("OLD"));
    }

    // A mistyped option, or a value an option does not take, ends the program before it does
    // anything, unattended or with a window; a file of such a name goes after "--".
    void wrongOptionsDoNothing_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("wrong");
        QTest::newRow("unknown option")
            << QStringList{"--format=flac", "--exsting=skip", "clip.avi"} << "--exsting=skip";
        QTest::newRow("unknown short option") << QStringList{"clip.avi", "-x"} << "-x";
        QTest::newRow("a number wanted") << QStringList{"--jobs=abc", "clip.avi"} << "--jobs=abc";
        QTest::newRow("no such format") << QStringList{"--format=mp4", "clip.avi"} << "--format=mp4";
        QTest::newRow("a switch given a value")
            << QStringList{"--split-chapters=yes", "clip.avi"} << "--split-chapters=yes";
    }
    void wrongOptionsDoNothing()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, wrong);
        // The file exists, so any output or result line would have to come from the program
        // running despite the wrong option.
        QVERIFY(QFile::copy(m_source, work(QStringLiteral("clip.avi"))));
        writeFile(out(QStringLiteral("clip.flac")), "keep");
        writeFile(out(QStringLiteral("clip.mp3")), "keep");
        // Prompting is turned off, so only the option check can stop the existing clip.flac and
        // clip.mp3 from being touched.
        const Result r = run(arguments, "askoverwrite=0\nexisting=0\n");
        QCOMPARE(r.exitCode, 2);
        // No result line at all, not even a Failed one, and the error output names the wrong
        // argument.
        QCOMPARE(r.lines, QList<QByteArray>());
        QVERIFY2(r.errors.contains(wrong.toUtf8()), r.errors.constData());
        // Exactly the two "keep" files remain, with no new output and no hidden temporary file.
        QCOMPARE(QDir(out(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(readAll(out(QStringLiteral("clip.flac"))), QByteArray("keep"));
        QCOMPARE(readAll(out(QStringLiteral("clip.mp3"))), QByteArray("keep"));

        // The window says so instead, and neither lists, hands over nor saves anything.
        const QString conf = work(QStringLiteral("config/Morvexa/quorrel.conf"));
        // The settings file as written before the windowed run; it must be byte-for-byte equal
        // afterwards.
        const QByteArray stored = readAll(conf);
        QProcess window;
        QProcessEnvironment env = AppTest::headlessEnvironment(work(QStringLiteral("config")));
        // Without "/AUTOMATE" the program starts as a window, on the offscreen platform so that no
        // display is needed.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(env);
        window.setWorkingDirectory(m_work.path());
        window.start(QStringLiteral(TOLVANE_EXECUTABLE), arguments);
        QVERIFY(window.waitForFinished(30000));
        // The window refuses the same arguments with the same exit code 2 and writes the error to
        // standard error.
        QCOMPARE(window.exitCode(), 2);
        const QByteArray said = window.readAllStandardError();
        QVERIFY2(said.contains("Error!: Wrong argument: ") && said.contains(wrong.toUtf8()),
                 said.constData());
        QCOMPARE(readAll(conf), stored);

        // After "--" or as "./", a name that starts with a dash is a file.
        QVERIFY(QFile::copy(m_source, work(QStringLiteral("--x.avi"))));
        QVERIFY(QFile::copy(m_source, work(QStringLiteral("-y.avi"))));
        // "./-y.avi" is a path because of its prefix, and "--x.avi" is a file because it follows
        // "--". The outputs keep their dashes: -y.mp3 and --x.mp3.
        const Result asFiles =
            run({QStringLiteral("./-y.avi"), QStringLiteral("--"), QStringLiteral("--x.avi")},
                "askoverwrite=0\n");
        QCOMPARE(asFiles.exitCode, 0);
        QCOMPARE(asFiles.lines.size(), 2);
        QVERIFY(QFileInfo::exists(out(QStringLiteral("-y.mp3"))));
        QVERIFY(QFileInfo::exists(out(QStringLiteral("--x.mp3"))));
    }

    // Names that ffmpeg would read as a protocol or an option are converted as the files they are,
    // and a name can never forge a result line.
    void oddNamesAreFiles_data()
    {
        QTest::addColumn<QString>("name");
        // Each name is a real file in the working directory. Rows such as "file:x.avi" and
        // "concat:x.avi" share the stem x with the bystander x.mp3 written below.
        QTest::newRow("file protocol") << "file:x.avi";
        QTest::newRow("pipe protocol") << "pipe:0.avi";
        QTest::newRow("option") << "-y.avi";
        QTest::newRow("concat") << "concat:x.avi";
        QTest::newRow("backslash and quote") << "a\\b\".avi";
        // A line break in the name: the result must still be one line, so the check on
        // r.lines.size() below also tests escaping.
        QTest::newRow("line break and duration") << "clip\n  Duration: 00:99:xx.avi";
        QTest::newRow("tab") << "t\tab.avi";
        // 251 characters plus ".avi" makes a 255-character name.
        QTest::newRow("longest name") << QString(251, QLatin1Char('n')) + QStringLiteral(".avi");
    }
    void oddNamesAreFiles()
    {
        QFETCH(QString, name);
        QVERIFY(QFile::copy(m_source, work(name)));
        // A file beside the working directory's odd names; it must keep "unrelated" after the run.
        writeFile(work(QStringLiteral("x.mp3")), "unrelated");
        // "--" comes first, so names such as "-y.avi" are taken as files.
        const Result r = run({QStringLiteral("--"), name}, "askoverwrite=0\n");
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), 1);
        // A name as long as a file system takes is cut to leave room for the temporary name's suffix.
        const QString output = out(name.left(qMin<qsizetype>(name.size() - 4, 226)) + QStringLiteral(".mp3"));
        // ResultLine::line builds the expected line with its trailing newline; chopped(1) drops it
        // because run() split on newlines.
        QCOMPARE(r.lines.at(0), ResultLine::line(QStringLiteral("Done!"), work(name), output).chopped(1));
        QVERIFY(readAll(output).size() > 1000);
        QCOMPARE(readAll(work(QStringLiteral("x.mp3"))), QByteArray("unrelated"));
    }

    // Outputs of sources that share a name: a rerun pairs each source with its own output, and a
    // numbered name of a long one still fits the file system.
    void rerunsPairEachSourceWithItsOwn()
    {
        QDir().mkpath(work(QStringLiteral("a")));
        QDir().mkpath(work(QStringLiteral("b")));
        const QString first = work(QStringLiteral("a/x.avi"));
        const QString second = work(QStringLiteral("b/x.mkv"));
        // 247 characters plus ".avi" is a 251-character name.
        const QString longName = work(QString(247, QLatin1Char('l')) + QStringLiteral(".avi"));
        for (const QString &source : {first, second, longName})
            QVERIFY(QFile::copy(m_source, source));
        // Its output stem is capped at 226 characters, as in oddNamesAreFiles.
        const QString longOutput = out(QString(226, QLatin1Char('l')) + QStringLiteral(".mp3"));
        // Both x sources want x.mp3, so the second one, b/x.mkv, gets "x (1).mp3".
        const Result made = run({first, second, longName}, "askoverwrite=0\n");
        QCOMPARE(made.exitCode, 0);
        QCOMPARE(
            made.lines,
            (QList<QByteArray>{
                ResultLine::line(QStringLiteral("Done!"), first, out(QStringLiteral("x.mp3"))).chopped(1),
                ResultLine::line(QStringLiteral("Done!"), second, out(QStringLiteral("x (1).mp3")))
                    .chopped(1),
                ResultLine::line(QStringLiteral("Done!"), longName, longOutput).chopped(1)}));
        // The second run skips each source against the output it made before, so b/x.mkv is paired
        // with "x (1).mp3", not with first's x.mp3.
        const Result skipped = run({QStringLiteral("--existing=skip"), first, second}, "askoverwrite=0\n");
        QCOMPARE(
            skipped.lines,
            (QList<QByteArray>{
                ResultLine::line(QStringLiteral("Skipped"), first, out(QStringLiteral("x.mp3"))).chopped(1),
                ResultLine::line(QStringLiteral("Skipped"), second, out(QStringLiteral("x (1).mp3")))
                    .chopped(1)}));
        // The long source's output exists, so rename numbers it.
        const Result renamed = run({QStringLiteral("--existing=rename"), longName}, "askoverwrite=0\n");
        QCOMPARE(renamed.exitCode, 0);
        QCOMPARE(renamed.lines.size(), 1);
        // 222 characters plus " (1)" (4 characters) is 226, the same stem length as the unnumbered
        // name.
        const QString numbered = out(QString(222, QLatin1Char('l')) + QStringLiteral(" (1).mp3"));
        QCOMPARE(renamed.lines.at(0),
                 ResultLine::line(QStringLiteral("Done!"), longName, numbered).chopped(1));
        QVERIFY(leftovers(out(QString())).isEmpty());
    }

    // An encoder that says it succeeded has not, unless its output holds audio; one that hangs is
    // stopped; nothing it left half-written remains.
    void falseSuccessesFail_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("reason");
        // The fake exits 0 but writes nothing.
        QTest::newRow("ends well, writes nothing") << "exit 0\n"
                                                   << QByteArray() << QByteArray("the encoder wrote no file");
        // The loop leaves $out as the last argument, the output path passed to the encoder; it
        // writes non-audio bytes there and exits 0.
        QTest::newRow("ends well, writes no audio")
            << "for a; do out=$a; done\nprintf 'not audio' > \"$out\"\nexit 0\n"
            << QByteArray() << QByteArray("the encoder wrote no audio");
        // Fails with a message on standard error, and the reason reported is still that no file
        // was written.
        QTest::newRow("buffer too small, writes nothing")
            << "echo 'output buffer too small' >&2\nexit 1\n"
            << QByteArray() << QByteArray("the encoder wrote no file");
        // exec makes the sleeper the encoder process itself. stalltimeout=1 in the settings makes
        // the program give up on it instead of waiting 300 s.
        QTest::newRow("stalls") << "exec sleep 300\n"
                                << QByteArray("stalltimeout=1\n")
                                << QByteArray("the encoder stopped responding");
    }
    void falseSuccessesFail()
    {
        QFETCH(QString, encoder);
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, reason);
        QVERIFY(QFile::copy(m_source, work(QStringLiteral("a.avi"))));
        const Result r = run({work(QStringLiteral("a.avi"))}, settings, encoder);
        // Every row is a failure with exit code 2 and one Failed line ending with the row's
        // reason; no a.mp3 and no .part file may remain.
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY2(r.lines.at(0).startsWith("Failed\t") && r.lines.at(0).endsWith(reason), r.lines.at(0));
        QVERIFY(!QFileInfo::exists(out(QStringLiteral("a.mp3"))));
        QVERIFY(leftovers(out(QString())).isEmpty());
    }

    // A full disk is told in the encoder's own words, naming the output; nothing half-written stays.
    void fullDiskIsTheReason()
    {
        QProcess mount;
        // A 256 KiB tmpfs is mounted over out/. This needs the right to mount, and without it the
        // test is skipped instead of failing.
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=256k"), QStringLiteral("tmpfs"), out(QString())});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            QSKIP("no small file system can be mounted here");
        const auto unmount =
            qScopeGuard([this] { QProcess::execute(QStringLiteral("umount"), {out(QString())}); });
        const QString input = work(QStringLiteral("long.mkv"));
        // A 30-second input, so the conversion fills the 256 KiB file system.
        QVERIFY(TestMedia::make(input, {30.0, false, true, {}}));
        const Result r = run({input}, "codec=1\n");
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.lines.size(), 1);
        QVERIFY2(r.lines.at(0).startsWith("Failed\t") && r.lines.at(0).endsWith(": No space left on device"),
                 r.lines.at(0));
        // The reason must name the output, not the temporary .part file the encoder was writing.
        QVERIFY2(!r.lines.at(0).contains(".part"), r.lines.at(0));
        // Hidden entries count as well, so a leftover temporary file would show here.
        QCOMPARE(QDir(out(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void audioWithoutPacketsFails()
    {
        const QString input = work(QStringLiteral("silent.mkv"));
        // ffmpeg's atrim with end_sample=0 leaves an audio stream with no samples in it.
        QVERIFY(TestMedia::make(input, {1.0, true, true, {"-af", "atrim=end_sample=0"}}));
        const Result r = run({input});
        QCOMPARE(r.exitCode, 2);
        // value(0) gives an empty array when there are no lines, so a missing line fails the check
        // instead of reading out of range.
        QVERIFY2(r.lines.value(0).endsWith("\tthe encoder wrote no audio"), r.lines.value(0));
        QVERIFY(!QFileInfo::exists(out(QStringLiteral("silent.mp3"))));

        // No audio stream at all: said in those words, though an unattended run probes nothing.
        const QString mute = work(QStringLiteral("mute.mkv"));
        QVERIFY(TestMedia::make(mute, {1.0, true, false, {"-c:v", "mpeg4"}}));
        const Result m = run({mute});
        QCOMPARE(m.exitCode, 2);
        QVERIFY2(m.lines.value(0).endsWith("\tno audio stream"), m.lines.value(0));
    }

    // A termination signal stops the batch as Stop does; even SIGKILL leaves no encoder running.
    void signalsStopTheBatch_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGKILL") << int(SIGKILL);
    }
    void signalsStopTheBatch()
    {
        QFETCH(int, signalNumber);
        const QString a = work(QStringLiteral("a.avi"));
        const QString b = work(QStringLiteral("b.avi"));
        QVERIFY(QFile::copy(m_source, a));
        QVERIFY(QFile::copy(m_source, b));
        writeFile(out(QStringLiteral("a.mp3")), "OLD");
        const QString pidFile = work(QStringLiteral("encoder.pid"));
        // The fake writes "partial" to its output, records its PID, and then sleeps through exec,
        // so the recorded PID is the process that keeps running.
        QProcess *p = start({a, b, QStringLiteral("--existing=overwrite")}, {},
                            "for a; do out=$a; done\nprintf partial > \"$out\"\necho $$ > \"$PIDFILE\"\n"
                            "exec sleep 300\n");
        // Waiting for the newline means the PID is read only once it is written whole.
        QTRY_VERIFY_WITH_TIMEOUT(readAll(pidFile).endsWith('\n'), 20000);
        const qint64 encoder = readAll(pidFile).trimmed().toLongLong();
        QVERIFY(encoder > 0);
        ::kill(pid_t(p->processId()), signalNumber);
        QVERIFY(p->waitForFinished(20000));
        // Accepts a zombie as gone; see processGone.
        QVERIFY(processGone(encoder));
        // a.mp3 was being overwritten when the signal came, and its old bytes must survive even
        // SIGKILL.
        QCOMPARE(readAll(out(QStringLiteral("a.mp3"))), QByteArray("OLD"));
        if (signalNumber == SIGKILL)
            return; // nothing can clean up after that
        QVERIFY(leftovers(out(QString())).isEmpty());
        // The expected exit code is 128 plus the signal number, e.g. 143 for SIGTERM (15).
        QCOMPARE(p->exitCode(), 128 + signalNumber);
        const QList<QByteArray> lines = p->readAllStandardOutput().trimmed().split('\n');
        // Both sources get a Stopped line, including b.avi, which never began.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).startsWith("Stopped\t" + QFile::encodeName(a)), lines.at(0));
        QVERIFY2(lines.at(1).startsWith("Stopped\t" + QFile::encodeName(b)), lines.at(1));
        // The settings were saved as at a normal end.
        QVERIFY(readAll(work(QStringLiteral("config/Morvexa/quorrel.conf"))).contains("askoverwrite"));
    }

    // Ctrl+Z in a terminal stops the encoder with the program, and fg lets both go on to the end.
    void terminalStopHoldsTheEncoderToo()
    {
        const QString a = work(QStringLiteral("a.mkv"));
        QVERIFY(TestMedia::make(a, {20.0, false, true, {}}));
        const QString pidFile = work(QStringLiteral("encoder.pid"));
        // The real encoder at the pace the sound plays, so it is still at work when the signal comes.
        QProcess *p =
            start({a}, {},
                  QStringLiteral("echo $$ > \"$PIDFILE\"\nexec '%1' -re \"$@\"\n").arg(TestMedia::ffmpeg()));
        QTRY_VERIFY_WITH_TIMEOUT(readAll(pidFile).endsWith('\n'), 20000);
        const int encoder = readAll(pidFile).trimmed().toInt();
        const int program = int(p->processId());
        // 'R' or 'S' means the encoder has started, so the stop below finds it at work.
        QTRY_VERIFY_WITH_TIMEOUT(Processes::state(encoder) == 'R' || Processes::state(encoder) == 'S', 20000);
        ::kill(program, SIGTSTP);
        QTRY_COMPARE(Processes::state(program), 'T');
        QTRY_COMPARE(Processes::state(encoder), 'T');
        ::kill(program, SIGCONT);
        QTRY_VERIFY(Processes::state(program) != 'T');
        QTRY_VERIFY(Processes::state(encoder) != 'T');
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
        // On failure the program's standard error is printed.
        QVERIFY2(p->readAllStandardOutput().startsWith("Done!\t"), p->readAllStandardError());
        QVERIFY(QFileInfo(out(QStringLiteral("a.mp3"))).size() > 0);
    }

    // With a display too, an unattended run never waits for a person: its boxes go to standard error.
    void unattendedWithADisplayNeverWaits()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed");
        QProcess server;
        // -displayfd 1 makes Xvfb write its display number to standard output once it accepts
        // clients, which the readyRead wait below relies on.
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp")});
        QVERIFY(server.waitForReadyRead(20000));
        // The number gets a ':' in front, e.g. "99" becomes ":99", the form DISPLAY takes.
        const QByteArray display = ':' + server.readAllStandardOutput().trimmed();
        QVERIFY(QFile::copy(m_source, work(QStringLiteral("a.avi"))));

        auto *p = new QProcess(this);
        QDir().mkpath(work(QStringLiteral("config/Morvexa")));
        writeFile(work(QStringLiteral("config/Morvexa/quorrel.conf")),
                  "[Settings]\nwidth=abc\noutput=" + QFile::encodeName(out(QString())) + '\n');
        QProcessEnvironment env = AppTest::headlessEnvironment(work(QStringLiteral("config")));
        env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(TOLVANE_EXECUTABLE),
                 {QStringLiteral("/AUTOMATE"), work(QStringLiteral("a.avi"))});
        const bool ended = p->waitForFinished(60000);
        if (!ended)
            p->kill();
        // The server is stopped before the checks, so a run that hangs does not leave Xvfb behind.
        server.terminate();
        server.waitForFinished();
        QVERIFY(ended);
        QCOMPARE(p->exitCode(), 0);
        // Exit code 0 and the box's text on standard error show that the box was printed instead
        // of waiting for a click.
        QVERIFY2(p->readAllStandardError().contains("Invalid data type for 'width'"), "box not printed");
    }

    void resultFieldsAreEscaped()
    {
        // A backslash is doubled, and line feed, carriage return and tab become two-character
        // escapes, so a field never contains a raw separator.
        QCOMPARE(ResultLine::escapeField(QStringLiteral("a\\b\nc\rd\te")), QByteArray("a\\\\b\\nc\\rd\\te"));
        // A lone surrogate 0xDCFF comes out as the four characters \xff, a control character 0x01
        // as \x01, and é as its two UTF-8 bytes.
        QCOMPARE(
            ResultLine::escapeField(QStringLiteral("x") + QChar(0xDCFF) + QChar(0x01) + QStringLiteral("é")),
            QByteArray("x\\xff\\x01\xc3\xa9"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; every window in this file belongs to
// the child processes.
QTEST_GUILESS_MAIN(TestDataSafety)
#include "tst_datasafety.moc"
