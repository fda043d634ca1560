// The conversion list without a window: what gets in, in which order, and what is left out and why.
#include "batch/conversionqueue.h"
#include "batch/probeworker.h"
#include "hostilefolder.h"
#include "testmedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Created in initTestCase and deleted in cleanupTestCase. clip() can only be used between those
// two calls.
QTemporaryDir *media = nullptr;

QString clip(const QString &name)
{
    return media->filePath(name);
}

// Copies a file, making the target's folder.
bool copyFile(const QString &from, const QString &to)
{
    // mkpath comes first so that targets such as "sub/deep/inner.mkv" can be copied. The copy
    // fails if the target already exists.
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}

// The sources in list order, which is the order they were added.
QStringList sources(const ConversionQueue &queue)
{
    QStringList s;
    for (int i = 0; i < queue.size(); ++i)
        s << queue.at(i).source;
    return s;
}

// The names the list shows, sorted: a folder is read in the file system's order.
QStringList sortedNames(const ConversionQueue &queue)
{
    // completeBaseName drops only the last extension, so ".hidden.MPG" is listed as ".hidden".
    QStringList n;
    for (int i = 0; i < queue.size(); ++i)
        n << QFileInfo(queue.at(i).source).completeBaseName();
    n.sort();
    return n;
}

// "path|reason", sorted for the same reason.
QStringList sortedIgnored(const ConversionQueue &queue)
{
    QStringList lines;
    // Each ignored entry pairs a path with the reason it was left out.
    for (const auto &[path, reason] : queue.ignored())
        lines << path + QLatin1Char('|') + reason;
    lines.sort();
    return lines;
}

// Relative names are taken against the working folder, as a command line given there.
class WorkingFolder
{
public:
    // The constructor saves the current folder before changing it, and the destructor goes back to
    // it. Copying is deleted so the old folder is restored only once.
    explicit WorkingFolder(const QString &path) : m_before(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(m_before); }
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    QString m_before;
};

} // namespace

class TestConversionQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        media = new QTemporaryDir;
        // Makes the playable clip both.avi. notes.txt, written with plain text, is a file that is
        // not a video.
        QVERIFY(TestMedia::make(clip(QStringLiteral("both.avi")), {3.2, true, true, {}}));
        QFile text(clip(QStringLiteral("notes.txt")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a video");
    }
    void cleanupTestCase() { delete media; }

    // The list reads files in probe programs of their own: they must tell what the library tells here.
    void probeProgramTellsWhatTheLibraryTells()
    {
        // Two sine tracks, in aac and ac3, tagged eng and deu. The second track has a title with
        // an accent and quotes, and is marked as default.
        const QString twoTracks = clip(QStringLiteral("two tracks.mkv"));
        QProcess ff;
        ff.start(TestMedia::ffmpeg(), {"-v",
                                       "error",
                                       "-y",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=duration=1.5",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "sine=frequency=880:duration=1.5",
                                       "-map",
                                       "0",
                                       "-map",
                                       "1",
                                       "-c:a:0",
                                       "aac",
                                       "-c:a:1",
                                       "ac3",
                                       "-metadata:s:a:0",
                                       "language=eng",
                                       "-metadata:s:a:1",
                                       "language=deu",
                                       "-metadata:s:a:1",
                                       "title=Comm\u00e9ntaire \"2\"",
                                       "-disposition:a:1",
                                       "default",
                                       twoTracks});
        QVERIFY(ff.waitForFinished(60000) && ff.exitCode() == 0);
        // A leading dash, quotes, a backslash and a line break in one name. The name has to reach
        // the probe program intact.
        const QString oddName = clip(QStringLiteral("-a \"q\"\\\nb.avi"));
        QVERIFY(QFile::copy(clip(QStringLiteral("both.avi")), oddName));

        ProbeWorker worker;
        QVERIFY(!ProbeWorker::defaultProgram().isEmpty());
        // A text file and a missing file are probed too. The worker must still return facts for
        // them, equal to what the in-process probe gives.
        for (const QString &file :
             {twoTracks, oddName, clip(QStringLiteral("notes.txt")), clip("gone.avi")}) {
            const std::optional<ListProbe> there = worker.probe(file);
            QVERIFY2(there, qPrintable(file));
            const ListProbe here = probeForList(file);
            QCOMPARE(there->videoCodec, here.videoCodec);
            QCOMPARE(there->durationMs, here.durationMs);
            QCOMPARE(there->streams.size(), here.streams.size());
            for (size_t i = 0; i < here.streams.size(); ++i) {
                const AudioStream &a = there->streams[i], &b = here.streams[i];
                // Every field is compared; the flags go through qint64 so they fit in one list.
                QCOMPARE(QStringList({a.specifier, a.language, a.title, a.formatName, a.codec}),
                         QStringList({b.specifier, b.language, b.title, b.formatName, b.codec}));
                QCOMPARE(
                    QList<qint64>({a.number, a.libraryNumber, a.isDefault, a.littleEndian, a.unsignedSamples,
                                   a.floatingPoint, a.bitDepth, a.bitRate, a.sampleRate, a.channels}),
                    QList<qint64>({b.number, b.libraryNumber, b.isDefault, b.littleEndian, b.unsignedSamples,
                                   b.floatingPoint, b.bitDepth, b.bitRate, b.sampleRate, b.channels}));
            }
        }
        const ListProbe two = probeForList(twoTracks);
        QCOMPARE(two.streams.size(), size_t(2));
        // The "deu" tag is reported in its two-letter form.
        QCOMPARE(two.streams[1].language, QStringLiteral("de"));
    }

    // A probe program that dies or hangs on a file costs that file its facts, never the list; one that
    // never works leaves the reading to the caller.
    void aProbeProgramThatFailsCostsOnlyItsFile_data()
    {
        // Each row's script is written as the probe program. "answers" says whether probe returns
        // facts at all.
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("answers");
        // The hello bytes are printed before anything else. readRequest then reads 4 bytes of the
        // request before the script misbehaves.
        const QByteArray hello =
            "printf '\\000\\000\\000\\025\\000\\000\\000\\015tolvane-probe\\000\\000\\000\\001'\n";
        const QByteArray readRequest = "dd bs=4 count=1 2>/dev/null >/dev/null\n";
        // These three rows say hello and then fail on the file itself. The worker still answers,
        // but with empty facts.
        QTest::newRow("crashes on the file") << hello + readRequest + "kill -SEGV $$\n" << true;
        QTest::newRow("hangs on the file") << hello + readRequest + "exec sleep 60\n" << true;
        QTest::newRow("answers garbage")
            << hello + readRequest + "printf '\\000\\000\\000\\003abc'; exec sleep 60\n"
            << true;
        // A program that exits without a hello, or that is missing, gives no answer, and the
        // reading is left to the caller.
        QTest::newRow("never says hello") << QByteArray("exit 3\n") << false;
        QTest::newRow("not there") << QByteArray() << false;
    }
    void aProbeProgramThatFailsCostsOnlyItsFile()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, answers);
        QTemporaryDir dir;
        QString program = dir.filePath(QStringLiteral("probe"));
        // In the empty-script row no file is written, so the program path does not exist.
        if (!script.isEmpty()) {
            QFile f(program);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n" + script);
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QElapsedTimer clock;
        clock.start();
        {
            // 500 is passed as the worker's second argument. Two probes of the hanging script must
            // still fit in the 5000 ms checked below.
            ProbeWorker worker(QFile::encodeName(program), 500);
            // The file is probed twice, so a failure must leave the worker able to give the same
            // answer the second time.
            for (int i = 0; i < 2; ++i) {
                const std::optional<ListProbe> facts = worker.probe(clip(QStringLiteral("both.avi")));
                QCOMPARE(bool(facts), answers);
                if (facts)
                    QVERIFY(facts->streams.empty() && facts->durationMs == 0 && facts->videoCodec.isEmpty());
            }
        }
        // Each stuck program was given up after its time, and none is left behind.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // pgrep -f matches the script's path anywhere in a command line. Empty output means no
        // copy of it is still running once the worker is gone.
        QProcess pgrep;
        pgrep.start(QStringLiteral("pgrep"), {QStringLiteral("-f"), program});
        QVERIFY(pgrep.waitForFinished());
        QCOMPARE(pgrep.readAllStandardOutput(), QByteArray());
    }

    void duplicatesAreDroppedExactly()
    {
        ConversionQueue queue;
        const QString path = clip(QStringLiteral("both.avi"));
        // addFile twice and addChosen once, all with the same path, still leave one item.
        queue.addFile(path);
        queue.addFile(path);
        queue.addChosen({path});
        QCOMPARE(queue.size(), 1);
        // Another name that leads nowhere is another item.
        QString upper = path;
        // The upper-case name does not exist, and names are compared exactly, without folding
        // case, so it becomes a second item.
        upper.replace(QStringLiteral("both"), QStringLiteral("BOTH"));
        queue.addFile(upper);
        QCOMPARE(queue.size(), 2);
        // A removed item can come back, at the end.
        queue.remove(queue.at(0).id);
        QVERIFY(!queue.isListed(path));
        queue.addFile(path);
        QCOMPARE(sources(queue), (QStringList{upper, path}));
        queue.clear();
        QCOMPARE(queue.size(), 0);
        queue.addFile(path);
        QCOMPARE(queue.size(), 1);
        // One drop naming a file twice, under two spellings, while both are still being probed.
        queue.clear();
        // The same path twice plus a "/./" spelling of it, all in one drop, enter only once.
        queue.addDropped({path, path, QFileInfo(path).path() + QStringLiteral("/./both.avi")});
        QCOMPARE(sources(queue), QStringList{path});
    }

    void folderScanWithAndWithoutSubfolders()
    {
        QTemporaryDir tree;
        // Covers a hidden file, an upper-case .MPG, a file two folders down, a name with a dash,
        // quotes and an accent, and a text file.
        QVERIFY(copyFile(clip(QStringLiteral("both.avi")), tree.filePath(QStringLiteral("top.avi"))));
        QVERIFY(copyFile(clip(QStringLiteral("both.avi")), tree.filePath(QStringLiteral(".hidden.MPG"))));
        QVERIFY(
            copyFile(clip(QStringLiteral("both.avi")), tree.filePath(QStringLiteral("sub/deep/inner.mkv"))));
        QVERIFY(
            copyFile(clip(QStringLiteral("both.avi")), tree.filePath(QStringLiteral("-dash 'q\" é.avi"))));
        QVERIFY(copyFile(clip(QStringLiteral("notes.txt")), tree.filePath(QStringLiteral("sub/readme.txt"))));
        // A link back up the tree must not make the walk endless.
        QVERIFY(QFile::link(tree.path(), tree.filePath(QStringLiteral("sub/loop"))));

        ConversionQueue queue;
        queue.addFolder(tree.path());
        QVERIFY(queue.hasFoldersToScan());
        // Without subfolders, only the three top-level videos enter.
        queue.scanFolders(false);
        QCOMPARE(sortedNames(queue), (QStringList{"-dash 'q\" é", ".hidden", "top"}));

        queue.clear();
        queue.addFolder(tree.path());
        // With subfolders, inner.mkv enters once even though the loop link leads back to the top.
        // No folder is left to scan afterwards.
        queue.scanFolders(true);
        QCOMPARE(sortedNames(queue), (QStringList{"-dash 'q\" é", ".hidden", "inner", "top"}));
        QVERIFY(!queue.hasFoldersToScan());
        QVERIFY(queue.ignored().isEmpty()); // a text file in a folder is no news

        // A folder's files come in the order a file manager shows them.
        QTemporaryDir numbered;
        // Files are ordered without regard to case, and runs of digits are compared by value. So
        // Clip1, clip2 and clip2b come before clip10, unlike a plain text sort.
        for (const char *name : {"clip10.avi", "clip2.avi", "Clip1.avi", "clip2b.avi"})
            QVERIFY(copyFile(clip(QStringLiteral("both.avi")), numbered.filePath(QLatin1String(name))));
        queue.clear();
        queue.addFolder(numbered.path());
        queue.scanFolders(false);
        QStringList order;
        for (int i = 0; i < queue.size(); ++i)
            order << QFileInfo(queue.at(i).source).completeBaseName();
        QCOMPARE(order, (QStringList{"Clip1", "clip2", "clip2b", "clip10"}));
    }

    // Names as a command line gives them, then the folders among them scanned.
    void whatEntersAndWhatIsIgnored_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("entered"); // sources in list order, %w is the working folder
        QTest::addColumn<QStringList>("ignored"); // path|reason
        QTest::addColumn<QByteArray>("playlist"); // written as list.m3u8, beside a FIFO named fifo.m3u8

        const QString a = QStringLiteral("%w/a.avi");
        // All five arguments lead to the one file %w/a.avi, so it enters once and nothing is
        // reported.
        QTest::newRow("one file named many ways")
            << QStringList{"a.avi", "./a.avi", ".//a.avi", "%w/a.avi", "link.avi"} << QStringList{a}
            << QStringList{} << QByteArray();
        // Scanning "scan" adds only b.avi. A FIFO, a broken link and a name that cannot be decoded
        // are each reported with their reason.
        QTest::newRow("scanned folder")
            << QStringList{"scan"} << QStringList{"%w/scan/b.avi"}
            << QStringList{"%w/scan/x.avi|not a regular file", "%w/scan/gone.avi|the link leads to no file",
                           // the byte comes back as it was
                           "%w/scan/" + QString(QChar(0xDCFF)) +
                               ".avi|the name is not valid in the current encoding"}
            << QByteArray();
        // A FIFO named directly gets the same reason as one found in a scan.
        QTest::newRow("FIFO named on the command line")
            << QStringList{"scan/x.avi"} << QStringList{} << QStringList{"%w/scan/x.avi|not a regular file"}
            << QByteArray();
        // On the command line, a text file is refused by its name's type. A 300-letter name is
        // refused for its length.
        QTest::newRow("names that are no video")
            << QStringList{"scan/gone.avi", "missing", "scan/notes.txt", QString(300, 'n') + ".avi", "a.avi"}
            << QStringList{a}
            << QStringList{"%w/scan/gone.avi|the link leads to no file", "%w/missing|no such file or folder",
                           "%w/scan/notes.txt|not a video file of a known type",
                           "%w/" + QString(300, 'n') + ".avi|the path is too long"}
            << QByteArray();
        QTest::newRow("backslash is part of the name")
            << QStringList{"a\\b.avi"} << QStringList{"%w/a\\b.avi"} << QStringList{} << QByteArray();
        // Entries relative to the playlist's folder, through the checks of a file chosen in a dialog.
        QTest::newRow("playlists named on the command line")
            << QStringList{"a.avi", "list.m3u8", "fifo.m3u8"}
            << QStringList{a, "%w/scan/b.avi", "%w/scan/../a\\b.avi"}
            << QStringList{"%w/scan|not a regular file",
                           "%w/scan/x.avi|not a regular file",
                           "%w/missing.avi|no such file or folder",
                           "http://example.invalid/c.avi|a URL, not a local file",
                           "%w/scan/gone.avi|the link leads to no file",
                           "%w/scan/notes.txt|no audio stream",
                           "%w/list.m3u8|a playlist in a playlist is not opened",
                           "%w/fifo.m3u8|not a regular file"}
            << QByteArray("#EXTM3U\r\n#EXTINF:3,a.avi\r\na.avi\r\nscan/b.avi\r\nscan\r\nscan/x.avi\r\n"
                          "missing.avi\r\nhttp://example.invalid/c.avi\r\nfile://%w/scan/gone.avi\r\n"
                          "scan/../a\\b.avi\r\nscan/notes.txt\r\nlist.m3u8\r\n");
    }
    void whatEntersAndWhatIsIgnored()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, entered);
        QFETCH(QStringList, ignored);
        QFETCH(QByteArray, playlist);

        HostileFolder work;
        QVERIFY(work.fill(clip(QStringLiteral("both.avi")), clip(QStringLiteral("notes.txt"))));
        if (!playlist.isEmpty()) {
            QFile list(work.filePath(QStringLiteral("list.m3u8")));
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write(playlist.replace("%w", QFile::encodeName(work.path())));
            list.close();
            QCOMPARE(
                ::mkfifo(QFile::encodeName(work.filePath(QStringLiteral("fifo.m3u8"))).constData(), 0600), 0);
        }
        arguments.replaceInStrings(QStringLiteral("%w"), work.path());
        entered.replaceInStrings(QStringLiteral("%w"), work.path());
        ignored.replaceInStrings(QStringLiteral("%w"), work.path());
        // Sorted to match sortedIgnored. The order in which files are dropped is not compared.
        ignored.sort();

        ConversionQueue queue;
        {
            // Relative arguments are resolved while the work folder is current. The old folder is
            // restored before the results are compared.
            const WorkingFolder there(work.path());
            for (const QString &argument : std::as_const(arguments))
                queue.addArgument(argument);
            // The folders are scanned only after all arguments are in, so scanned files follow the
            // named ones.
            queue.scanFolders(false);
        }
        // In the playlist row, the playlist's a.avi duplicates the argument and is dropped
        // silently. The folder "scan" in a playlist is refused rather than scanned, and
        // "scan/../a\b.avi" keeps its "..". The playlist names itself, so that entry is refused,
        // and notes.txt is refused for having no audio stream rather than for its type.
        QCOMPARE(sources(queue), entered);
        QCOMPARE(sortedIgnored(queue), ignored);
    }
};

QTEST_GUILESS_MAIN(TestConversionQueue)
#include "tst_conversionqueue.moc"
