// The list kept between runs: a real child process killed while it adds and converts, journals cut at
// every byte, and files in the journal's place that are no journal.
#include "testfiles.h"
#include "testmedia.h"

#include "batch/batchengine.h"
#include "batch/conversionqueue.h"
#include "batch/inputpaths.h"
#include "batch/queuekeeper.h"
#include "batch/queuestate.h"
#include "settings/config.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// Returns the rows' source paths in queue order, so they can be compared with the list of files
// given.
QStringList sources(const ConversionQueue &queue)
{
    QStringList names;
    for (int i = 0; i < queue.size(); ++i)
        names << queue.at(i).source;
    return names;
}

// Only the hidden ".*.part" temporaries are matched, so finished outputs in the same folder are
// not counted.
QStringList leftovers(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".*.part")}, QDir::Hidden | QDir::Files);
}

// Builds a row already marked as probed and with sound, so a queue or journal can hold it without
// the file being read; source and canonical are the same path.
QueueItem itemFor(const QString &source, const QString &status)
{
    QueueItem item;
    item.source = item.canonical = source;
    item.status = status;
    item.format = QStringLiteral("MPEG-4 Visual/AAC");
    item.durationMs = 1500;
    item.probed = item.hasAudio = true;
    return item;
}

} // namespace

// Exercises QueueKeeper and QueueState journals against a killed child process, truncated
// journals, non-journal files in the journal's place, stale rows and a second window.
class TestQueueKeeper : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_media;
    QString clip(const QString &name) const { return m_media.filePath(name); }

private Q_SLOTS:
    // The 300-second clip lasts long enough for a kill to land mid-conversion. The 3000 one-byte
    // .avi files make adding long enough to interrupt.
    void initTestCase()
    {
        QVERIFY(
            TestMedia::make(clip(QStringLiteral("short.mkv")), {1.0, false, true, {"-c:a", "pcm_s16le"}}));
        QVERIFY(TestMedia::make(clip(QStringLiteral("long.mkv")),
                                {300.0, false, true, {"-c:a", "pcm_s16le", "-ar", "48000"}}));
        QDir().mkpath(clip(QStringLiteral("many")));
        // Zero padding to four digits ("clip 0007.avi") makes name order equal creation order,
        // which the prefix comparison in survivesAKillAtAnyMoment relies on.
        for (int i = 0; i < 3000; ++i)
            TestFiles::write(clip(QStringLiteral("many/clip %1.avi").arg(i, 4, 10, QLatin1Char('0'))), "x");
    }

    // A real program killed at a moment of its work: the next start has the list as it was before or
    // after each change, rows cut while converting wait again, and their temporary outputs are gone.
    void survivesAKillAtAnyMoment_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::newRow("while adding") << QStringLiteral("adding");
        QTest::newRow("while converting") << QStringLiteral("converting");
        QTest::newRow("after an output was renamed") << QStringLiteral("renamed");
    }

    void survivesAKillAtAnyMoment()
    {
        QFETCH(QString, moment);
        QTemporaryDir work;
        const QString state = work.filePath(QStringLiteral("state"));
        const QString out = work.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        QStringList files;
        QStringList args{state, out};
        if (moment == QLatin1String("adding")) {
            for (const QString &name : QDir(clip(QStringLiteral("many"))).entryList(QDir::Files, QDir::Name))
                files << clip(QStringLiteral("many/") + name);
            // The clips of "many" hold one byte and are no media, so the child is told not to
            // probe them.
            args << QStringLiteral("--no-probe");
        } else {
            // Short comes first so it can finish while long is still converting when the kill
            // lands.
            files = moment == QLatin1String("renamed")
                        ? QStringList{clip(QStringLiteral("short.mkv")), clip(QStringLiteral("long.mkv"))}
                        : QStringList{clip(QStringLiteral("long.mkv"))};
            args << QStringLiteral("--convert");
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(KEEPERCHILD), args + files);
        QVERIFY(child.waitForStarted());
        QString said;
        // Each read drains the pipe, so output is gathered in said and searched as a whole.
        const auto saw = [&](const QString &line) {
            said += QString::fromUtf8(child.readAllStandardOutput());
            return said.contains(line);
        };
        const QString journal = state + QStringLiteral("/quorrel.queue");
        if (moment == QLatin1String("adding")) {
            // Waiting for at least 200 replayable rows out of 3000 puts the kill in the middle of
            // adding.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const auto r = QueueState::replay(TestFiles::read(journal));
                    return r && r->items.size() >= 200;
                }(),
                30000);
        } else if (moment == QLatin1String("converting")) {
            QTRY_VERIFY_WITH_TIMEOUT(saw(QStringLiteral("started")) && !leftovers(out).isEmpty(), 30000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(saw(QStringLiteral("finished Done!")), 30000);
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        // More than one "finished" would mean the long clip also completed before the kill.
        QVERIFY(said.count(QStringLiteral("finished")) <= 1);

        ConversionQueue queue;
        QueueKeeper keeper(queue, state);
        const QString told = keeper.open();
        QVERIFY(keeper.isKeeping());
        QVERIFY2(told.contains(QStringLiteral("came back from the last session")), qPrintable(told));
        if (moment == QLatin1String("adding")) {
            // The restored list must be a strict prefix of the files added, never reordered or
            // with gaps.
            QVERIFY(queue.size() >= 200 && queue.size() < files.size());
            QCOMPARE(sources(queue), files.mid(0, queue.size()));
            return;
        }
        QCOMPARE(sources(queue), files);
        // Temporary outputs cut off by the kill are removed when the journal is opened.
        QCOMPARE(leftovers(out), QStringList());
        if (moment == QLatin1String("converting")) {
            QCOMPARE(queue.at(0).status, QStringLiteral("Ready"));
            return;
        }
        QCOMPARE(queue.at(0).status, QStringLiteral("Done!"));
        QVERIFY(QFileInfo(queue.at(0).output).isFile());
        QVERIFY2(queue.at(0).output.startsWith(out), qPrintable(queue.at(0).output));
        QCOMPARE(queue.at(1).status, QStringLiteral("Ready"));
    }

    // A journal cut at any byte reads as the list after the last whole record; cut inside its first
    // bytes it is no journal and is set aside.
    void aJournalCutAnywhereStillReads()
    {
        std::deque<QueueItem> listed;
        for (int i = 1; i <= 3; ++i) {
            // Names with a quote, a backslash and a newline force every record to escape them, so
            // a cut can fall inside an escape.
            QueueItem item =
                itemFor(QStringLiteral("/v/\"odd\\\nname %1.avi").arg(i), QStringLiteral("Ready"));
            item.id = i;
            listed.push_back(item);
        }
        QByteArray journal = QueueState::snapshot(listed, {});
        // Each pair holds the journal's length after a whole record and the row count the journal
        // holds at that point, starting with the snapshot's three rows.
        std::vector<std::pair<qsizetype, int>> wholeAt{{journal.size(), 3}}; // length, rows
        QueueItem done = listed[1];
        done.status = QStringLiteral("Done!");
        done.output = QStringLiteral("/o/name 2.mp3");
        journal += QueueState::changed(done);
        wholeAt.push_back({journal.size(), 3});
        journal += QueueState::removed({1});
        wholeAt.push_back({journal.size(), 2});
        journal += QueueState::moved(1, 0);
        wholeAt.push_back({journal.size(), 2});

        const qsizetype header = QueueState::header().size();
        // Every prefix is tried, from empty to the whole journal.
        for (qsizetype cut = 0; cut <= journal.size(); ++cut) {
            const auto restored = QueueState::replay(journal.left(cut));
            if (cut < header) {
                QVERIFY(!restored);
                continue;
            }
            QVERIFY(restored);
            int rows = 0;
            qsizetype whole = header;
            // The last whole record at or before the cut gives the expected rows and validBytes;
            // before any, validBytes is the header length.
            for (const auto &[length, count] : wholeAt) {
                if (length <= cut) {
                    rows = count;
                    whole = length;
                }
            }
            // Inside the opening snapshot only an upper bound holds, since how many rows are whole
            // depends on where the cut falls.
            if (cut < wholeAt.front().first) {
                // Inside the rows the journal began with: as many as are whole.
                QVERIFY(int(restored->items.size()) <= 3);
                continue;
            }
            QCOMPARE(int(restored->items.size()), rows);
            QCOMPARE(restored->validBytes, whole);
            // cut is set exactly when bytes follow the last whole record.
            QCOMPARE(restored->cut, cut != whole);
        }
        const auto all = QueueState::replay(journal);
        // removed({1}) leaves rows 2 and 3, and moved(1, 0) brings row 3 to the front, so the
        // front is listed[2] and the back is row 2 marked Done!.
        QCOMPARE(all->items.front().source, listed[2].source);
        QCOMPARE(all->items.back().status, QStringLiteral("Done!"));
        QCOMPARE(all->items.back().output, QStringLiteral("/o/name 2.mp3"));
    }

    // Whatever lies where the journal should be, the window starts with a list it keeps; what was there
    // is set aside whole, never deleted.
    void whatIsNoJournalIsSetAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("garbage") << QStringLiteral("garbage");
        QTest::newRow("100 MB of garbage") << QStringLiteral("huge");
        QTest::newRow("a folder") << QStringLiteral("folder");
        QTest::newRow("a FIFO") << QStringLiteral("fifo");
        QTest::newRow("no folder yet") << QStringLiteral("missing");
    }

    void whatIsNoJournalIsSetAside()
    {
        QFETCH(QString, kind);
        QTemporaryDir work;
        // The extra "a" level lets the missing case have neither the state folder nor its parent.
        const QString state = work.filePath(QStringLiteral("a/state"));
        const QString journal = state + QStringLiteral("/quorrel.queue");
        QByteArray garbage;
        if (kind != QLatin1String("missing"))
            QVERIFY(QDir().mkpath(state));
        if (kind == QLatin1String("garbage") || kind == QLatin1String("huge")) {
            // Every seventh byte is set and the rest stay zero; the huge case is 100 MiB.
            garbage = QByteArray(kind == QLatin1String("huge") ? 100 * 1024 * 1024 : 4096, '\0');
            for (qsizetype i = 0; i < garbage.size(); i += 7)
                garbage[i] = char(i * 31);
            TestFiles::write(journal, garbage);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(journal + QStringLiteral("/inside")));
        } else if (kind == QLatin1String("fifo")) {
            // Opening a FIFO for reading blocks until a writer appears, so this row checks that
            // open still returns and sets the FIFO aside.
            QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        }
        {
            ConversionQueue queue;
            QueueKeeper keeper(queue, state);
            const QString told = keeper.open();
            QVERIFY(keeper.isKeeping());
            QCOMPARE(queue.size(), 0);
            // QDir::System is needed to list a FIFO, and AllEntries to list a folder.
            const QStringList aside = QDir(state).entryList({QStringLiteral("quorrel.queue.damaged-*")},
                                                            QDir::AllEntries | QDir::System);
            if (kind == QLatin1String("missing")) {
                QVERIFY2(told.isEmpty(), qPrintable(told));
                QCOMPARE(aside, QStringList());
            } else {
                QVERIFY2(told.contains(QStringLiteral("was set aside as")), qPrintable(told));
                QCOMPARE(aside.size(), 1);
                // The set-aside file must match byte for byte, showing it was moved and not
                // rewritten.
                if (!garbage.isEmpty())
                    QVERIFY(TestFiles::read(state + QLatin1Char('/') + aside.front()) == garbage);
            }
            // Keeping a row and reopening shows that the fresh journal written in the old one's
            // place works.
            queue.addFile(clip(QStringLiteral("short.mkv")));
            keeper.close(true);
        }
        ConversionQueue queue;
        QueueKeeper keeper(queue, state);
        keeper.open();
        QCOMPARE(sources(queue), QStringList{clip(QStringLiteral("short.mkv"))});
    }

    // A kept row is not read again until it is converted, and then only when its file changed since; a
    // file gone since is passed over.
    void aChangedFileIsReadAgainWhenConverted()
    {
        QTemporaryDir work;
        const QString same = work.filePath(QStringLiteral("same.mkv"));
        const QString changed = work.filePath(QStringLiteral("changed.mkv"));
        QVERIFY(QFile::copy(clip(QStringLiteral("short.mkv")), same));
        QVERIFY(QFile::copy(clip(QStringLiteral("short.mkv")), changed));
        // Both rows say the file had no sound; only the changed file's row is wrong by now.
        std::vector<QueueItem> kept;
        for (const QString &file : {same, changed}) {
            QueueItem item = itemFor(file, QStringLiteral("Ready"));
            item.hasAudio = false;
            const InputPaths::Entry entry = InputPaths::examine(file);
            // The changed file's recorded size is one byte short, so only its row differs from the
            // file on disk; the other keeps a matching size and time.
            item.sourceSize = file == changed ? entry.size - 1 : entry.size;
            item.sourceModified = entry.modified;
            kept.push_back(item);
        }
        // And a file gone since: passed over with the reason, not failed.
        QueueItem gone = itemFor(work.filePath(QStringLiteral("gone.mkv")), QStringLiteral("Ready"));
        // gone.mkv is never created.
        gone.sourceSize = 10;
        kept.push_back(gone);
        ConversionQueue queue;
        queue.restore(kept);
        config settings;
        settings.output = work.filePath(QStringLiteral("out"));
        settings.askoverwrite = false;
        QDir().mkpath(settings.output);
        BatchEngine engine(queue, settings);
        QSignalSpy finished(&engine, &BatchEngine::finished);
        engine.start();
        QVERIFY(finished.wait(60000));
        // The test expects the unchanged row's stale "no sound" to stand unread, so it fails.
        QCOMPARE(queue.at(0).status, QStringLiteral("Failed"));
        QCOMPARE(queue.at(1).status, QStringLiteral("Done!"));
        QVERIFY(queue.at(1).hasAudio);
        // Reading the changed file again also refreshes the recorded size.
        QCOMPARE(queue.at(1).sourceSize, InputPaths::examine(changed).size);
        QCOMPARE(queue.at(2).status, QStringLiteral("Skipped"));
        QCOMPARE(queue.at(2).reason, QStringLiteral("the file is no longer there"));
    }

    // One window keeps the file; a second one runs without keeping its list. A clean close that does
    // not keep the list leaves an empty one.
    void oneWriterAndCleanCloses()
    {
        QTemporaryDir work;
        ConversionQueue first;
        QueueKeeper keeper(first, work.path());
        QVERIFY(keeper.open().isEmpty());
        ConversionQueue second;
        // Both keepers use one folder while the first is still open, so the second must run
        // without keeping.
        QueueKeeper other(second, work.path());
        QVERIFY(other.open().contains(QStringLiteral("another Tolvane window")));
        QVERIFY(!other.isKeeping());
        first.restore({itemFor(clip(QStringLiteral("short.mkv")), QStringLiteral("Done!"))});
        // close(false) does not keep the row just restored, so the reopened list is empty.
        keeper.close(false);

        ConversionQueue again;
        QueueKeeper reopened(again, work.path());
        QVERIFY(reopened.open().isEmpty());
        QCOMPARE(again.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQueueKeeper)
#include "tst_queuekeeper.moc"
