// What of the batch belongs to the window and the program: the bar, the status line, the folder
// opened at the end, the settings page of the batch, and unattended runs of the real program.
#include "app/logwindow.h"
#include "apptest.h"
#include "convert/commandline.h"
#include "dialogrecorder.h"
#include "testfiles.h"
#include "testmedia.h"

#include "app/commandline.h"
#include "app/filelist.h"
#include "app/mainform.h"
#include "app/settingsform.h"
#include "app/statuscell.h"
#include "batch/resultline.h"
#include "platform/environment.h"
#include "settings/config.h"
#include "settings/options.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

namespace {
// A main menu command by its caption, its mnemonic's '&' left out.
QAction *actionFor(const Tmainform &w, const QString &caption)
{
    // Compares each caption with its '&' removed, so "&Pause" matches "Pause". Returns the first
    // match, or nullptr when no command has that caption.
    for (QAction *a : w.windowActions()) {
        if (a->text().remove(QLatin1Char('&')) == caption)
            return a;
    }
    return nullptr;
}
} // namespace

// Each test starts from init's clean state. The clips made in initTestCase are shared by every
// test.
class TestWindowBatch : public QObject
{
    Q_OBJECT

public:
    static void initMain() { AppTest::useTemporaryConfigHome(); }

private:
    // Input clips made once for the whole case, broken.avi among them.
    QTemporaryDir m_media;
    // Output folder of the window's batches, emptied before each test.
    QTemporaryDir m_out;

    QString clip(const QString &name) const { return m_media.filePath(name); }
    QString settingsFile() const
    {
        return QDir(AppTest::configHome()).filePath(QStringLiteral("Morvexa/quorrel.conf"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(TestMedia::make(clip(QStringLiteral("one.avi")), {3.0, true, true, {}}));
        QVERIFY(TestMedia::make(clip(QStringLiteral("two.avi")), {2.0, true, true, {}}));
        QVERIFY(TestMedia::make(clip(QStringLiteral("three.avi")), {1.5, true, true, {}}));
        TestFiles::write(clip(QStringLiteral("broken.avi")), "this is no video at all");
    }
    // Empties the output folder, deletes stored settings so each window opens with defaults, and
    // clears any encoder override that an earlier test set.
    void init()
    {
        QDir(m_out.path()).removeRecursively();
        QDir().mkpath(m_out.path());
        QFile::remove(settingsFile());
        Environment::setEncoderPathForTesting(QString());
    }

    // The bar and the status line show the batch, and the output folder opens at the end when asked to;
    // the running file's row holds its percent, one file at a time or several.
    void theWindowShowsTheBatch_data()
    {
        QTest::addColumn<int>("jobs");
        // With one job the row's text stays "Processing..." and the percent lives only in
        // percentRole. With two jobs the text carries the percent as well.
        QTest::addColumn<QString>("running"); // the row's text halfway
        QTest::newRow("one at a time") << 1 << "Processing...";
        QTest::newRow("parallel") << 2 << "Processing... 50%";
    }
    void theWindowShowsTheBatch()
    {
        QFETCH(int, jobs);
        QFETCH(QString, running);
        // Halfway reported for a while, whatever the machine's speed; then the real encoder.
        QTemporaryDir bin;
        const QString fake = bin.filePath(QStringLiteral("fake-encoder"));
        // The script reports a 10-second duration, and 0.3 s later a position of 5 seconds. That
        // is 5/10 = 50%, and it is held for another 0.3 s. It then hands its own arguments to the
        // real ffmpeg, so the output is still made.
        TestFiles::write(fake,
                         "#!/bin/sh\n"
                         "echo '  Duration: 00:00:10.00, start: 0.000000, bitrate: 1 kb/s' >&2\n"
                         "sleep 0.3; echo 'size= 1kB time=00:00:05.00 bitrate=1kbits/s' >&2; sleep 0.3\n"
                         "exec ffmpeg \"$@\"\n");
        // Owner read and execute, so the script runs through its #! line.
        QVERIFY(QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Environment::setEncoderPathForTesting(fake);

        DialogRecorder dialogs;
        RunOverrides overrides;
        overrides.jobs = jobs;
        auto w = AppTest::openForBatch({clip(QStringLiteral("one.avi"))}, m_out.path(), overrides);
        // Set after the window is open, on the live settings, so the end of this batch asks to
        // open the output folder; DialogRecorder captures that launch.
        AppTest::settings().openfolder = true;
        // Every state the status cell passes through: its text and its percent.
        QList<std::pair<QString, QVariant>> cells;
        const QModelIndex cell = AppTest::files(*w)->model()->index(0, TFileList::statusColumn);
        // Appends only when the pair of text and percent differs from the last one seen. cells
        // then lists each distinct state of the row in order.
        connect(AppTest::files(*w)->model(), &QAbstractItemModel::dataChanged, this, [&] {
            const std::pair<QString, QVariant> now{cell.data().toString(),
                                                   cell.data(StatusCell::percentRole)};
            if (cells.isEmpty() || cells.constLast() != now)
                cells << now;
        });
        QList<int> values;
        connect(AppTest::progressBar(*w), &QProgressBar::valueChanged, this,
                [&values](int v) { values << v; });
        QVERIFY(AppTest::runBatch(w.get()));
        // The bar must pass some value strictly between 0 and 100. A failure reports how many
        // values were seen.
        QVERIFY2(std::any_of(values.cbegin(), values.cend(), [](int v) { return v > 0 && v < 100; }),
                 qPrintable(QString::number(values.size())));
        QCOMPARE(AppTest::progressBar(*w)->value(), 0);
        QVERIFY(w->statusBar()->currentMessage().startsWith(QStringLiteral("1 converted, 0 failed in ")));
        QCOMPARE(dialogs.launches.size(), 1);
        QCOMPARE(dialogs.launches.at(0).target, m_out.path());
        // The halfway state set up by the fake encoder: the row text given by the data row, with
        // percent 50.
        QVERIFY2(cells.contains({running, QVariant(50)}), qPrintable(cells.constLast().first));
        // The final state is "Done!" with no percent at all.
        QCOMPARE(cells.constLast(), (std::pair<QString, QVariant>{QStringLiteral("Done!"), QVariant()}));
        QVERIFY(!cell.data(Qt::DecorationRole).value<QIcon>().isNull());
    }

    // Ctrl+Shift+P pauses a running batch and resumes it; the window says which.
    void pauseAndResumeFromTheWindow()
    {
        // The real encoder at the pace the sound plays, so the file is still at work when paused.
        QTemporaryDir bin;
        const QString fake = bin.filePath(QStringLiteral("fake-encoder"));
        // -re makes ffmpeg read its input at playing speed, so a clip that takes a few seconds is
        // still running when the pause key is pressed.
        TestFiles::write(fake, "#!/bin/sh\nexec ffmpeg -re \"$@\"\n");
        QVERIFY(QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Environment::setEncoderPathForTesting(fake);
        DialogRecorder dialogs;
        auto w = AppTest::openForBatch({clip(QStringLiteral("one.avi"))}, m_out.path());
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Picked by position as the seventh tool button, so changing the toolbar's order breaks
        // this lookup.
        QToolButton *pause = w->toolButtons().at(6);
        QAction *pauseItem = actionFor(*w, QStringLiteral("Pause"));
        QVERIFY(pauseItem && !pause->isEnabled());
        w->Convert();
        QVERIFY(pause->isEnabled() && pauseItem->isEnabled());
        // Waits for real progress, so that the pause lands in the middle of the file.
        QTRY_VERIFY_WITH_TIMEOUT(AppTest::progressBar(*w)->value() > 0, 20000);

        QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w->engine().isPaused());
        QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Paused"));
        QCOMPARE(pause->text(), QStringLiteral("Resume"));
        QCOMPARE(pauseItem->text(), QStringLiteral("&Resume"));
        // While paused, the bar must not move during a whole second.
        const int held = AppTest::progressBar(*w)->value();
        QTest::qWait(1000);
        QCOMPARE(AppTest::progressBar(*w)->value(), held);

        QTest::keyClick(w.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!w->engine().isPaused());
        QCOMPARE(pause->text(), QStringLiteral("Pause"));
        // After resuming, the file runs to its end. The pause button is then disabled again.
        QTRY_VERIFY_WITH_TIMEOUT(!w->engine().isRunning(), 60000);
        QCOMPARE(AppTest::files(*w)->model()->index(0, TFileList::statusColumn).data().toString(),
                 QStringLiteral("Done!"));
        QVERIFY(!pause->isEnabled());
    }

    // A failed row tells why in a short tooltip; its log has the whole story, ready to copy.
    void aFailedRowTellsWhyAndShowsItsLog()
    {
        QTemporaryDir bin;
        const QString fake = bin.filePath(QStringLiteral("fake-encoder"));
        // The script prints six version lines, then eleven short error lines and a twelfth padded
        // with 600 zeros, and fails with exit code 1.
        TestFiles::write(fake, "#!/bin/sh\n"
                               "for n in 1 2 3 4 5 6; do echo \"  libavcodec 59.$n\" >&2; done\n"
                               "for n in 1 2 3 4 5 6 7 8 9 10 11; do echo \"error line $n\" >&2; done\n"
                               "printf 'error line 12 %0600d\\n' 0 >&2\n"
                               "exit 1\n");
        QVERIFY(QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Environment::setEncoderPathForTesting(fake);
        DialogRecorder dialogs;
        auto w = AppTest::openForBatch({clip(QStringLiteral("one.avi"))}, m_out.path());
        QVERIFY(AppTest::runBatch(w.get()));
        const QModelIndex row = AppTest::cell(AppTest::files(*w), 0, TFileList::statusColumn);
        QCOMPARE(row.data().toString(), QStringLiteral("Failed"));
        const QString tip = row.data(Qt::ToolTipRole).toString();
        QVERIFY2(tip.contains(QLatin1String("error line 5<br>")) &&
                     !tip.contains(QLatin1String("error line 4<")) &&
                     !tip.contains(QLatin1String("libavcodec")),
                 qPrintable(tip.left(300)));
        QVERIFY(tip.startsWith(QLatin1String("<table width=\"600\">")));

        AppTest::selectRow(AppTest::files(*w), 0);
        w->showLog();
        QVERIFY(w->logWindow() && w->logWindow()->isVisible());
        const QString log = w->logWindow()->text();
        // The log opens with the command as run: the quoted encoder path, then "-y -i". It keeps
        // the whole output, version lines included.
        QVERIFY2(log.startsWith(quoteArgument(fake) + QStringLiteral(" -y -i ")), qPrintable(log.left(200)));
        QVERIFY(log.contains(QLatin1String("libavcodec 59.1\n")) &&
                log.contains(QLatin1String("error line 12")));
        // The copy button puts exactly the log's text on the clipboard.
        w->logWindow()->findChild<QPushButton *>(QStringLiteral("copyButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), log);
    }

    void settingsRoundTrip()
    {
        DialogRecorder dialogs;
        {
            auto w = AppTest::openWindow();
            Tsettingsform *s = AppTest::settingsForm(*w);
            // The jobs list has one entry per allowed count, up to Options::maximumJobs, and at
            // least four.
            QCOMPARE(AppTest::control<QComboBox>(s, "jobs")->count(), Options::maximumJobs());
            QVERIFY(AppTest::control<QComboBox>(s, "jobs")->count() >= 4);
            QCOMPARE(AppTest::control<QComboBox>(s, "jobs")->currentText(), QStringLiteral("1"));
            QCOMPARE(AppTest::control<QComboBox>(s, "existing")->currentIndex(), 0);
            QCOMPARE(AppTest::control<QComboBox>(s, "existing")->itemText(2),
                     QStringLiteral("Keep both (add a number)"));
            AppTest::control<QComboBox>(s, "jobs")->setCurrentIndex(2);
            // setCurrentIndex does not emit activated, so the signal is emitted here to run the
            // form's handler, as a user's choice would.
            Q_EMIT AppTest::control<QComboBox>(s, "jobs")->activated(2);
            AppTest::control<QComboBox>(s, "existing")->setCurrentIndex(1);
            Q_EMIT AppTest::control<QComboBox>(s, "existing")->activated(1);
            // Closing stores the settings. The next window reads index 2 of the jobs list as 3
            // jobs, since the list starts at 1, and existing index 1 as Skip.
            QVERIFY(w->close());
        }
        {
            auto w = AppTest::openWindow();
            QCOMPARE(AppTest::settings().jobs, 3);
            QCOMPARE(AppTest::settings().existing, 1);
            QCOMPARE(AppTest::control<QComboBox>(AppTest::settingsForm(*w), "jobs")->currentText(),
                     QStringLiteral("3"));
            QCOMPARE(w->engine().effectiveJobs(), 3);
            QCOMPARE(w->engine().effectiveExisting(), ExistingPolicy::Skip);
            QVERIFY(w->close());
        }
        // A stored count outside the list means 1.
        TestFiles::write(settingsFile(), "[Settings]\njobs=999\nexisting=7\n");
        // jobs=999 lies outside the list and gives 1. existing=7 gives Overwrite, the same as
        // index 0.
        auto w = AppTest::openWindow();
        QCOMPARE(w->engine().effectiveJobs(), 1);
        QCOMPARE(AppTest::control<QComboBox>(AppTest::settingsForm(*w), "jobs")->currentText(),
                 QStringLiteral("1"));
        QCOMPARE(w->engine().effectiveExisting(), ExistingPolicy::Overwrite);
    }

    void unattendedRunOfTheProgram()
    {
        QTemporaryDir home;
        QTemporaryDir dir;
        QVERIFY(AppTest::copyFile(clip(QStringLiteral("one.avi")), dir.filePath(QStringLiteral("a.avi"))));
        QVERIFY(AppTest::copyFile(clip(QStringLiteral("two.avi")), dir.filePath(QStringLiteral("b.avi"))));
        QDir().mkpath(home.filePath(QStringLiteral("Morvexa")));
        const QString settings = home.filePath(QStringLiteral("Morvexa/quorrel.conf"));
        // width and col0 are window values; a run without a window must write them back unchanged.
        TestFiles::write(settings, "[Settings]\nsamefolder=1\nwidth=700\ncol0=123\n");

        QProcess p;
        p.setProcessEnvironment(AppTest::headlessEnvironment(home.path()));
        // A folder argument: every video in it is converted, with outputs beside the inputs
        // because of samefolder=1.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE), {QStringLiteral("/AUTOMATE"), dir.path()});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("a.mp3"))));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b.mp3"))));
        // One result line on standard output for each file, and nothing else.
        const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.at(0).startsWith("Done!\t"));
        // Written at the end as the window writes them, with the window's size and columns as they were.
        const QByteArray written = TestFiles::read(settings);
        QVERIFY(written.contains("askoverwrite"));
        QVERIFY(written.contains("width=700\n") && written.contains("col0=123\n"));

        QVERIFY(AppTest::copyFile(clip(QStringLiteral("broken.avi")), dir.filePath(QStringLiteral("c.avi"))));
        // The switch is matched whatever its case.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE), {QStringLiteral("/automate"), dir.path()});
        QVERIFY(p.waitForFinished(120000));
        // A failed file makes the run end with exit code 2.
        QCOMPARE(p.exitCode(), 2);
        const QString output = QString::fromLocal8Bit(p.readAllStandardOutput());
        QVERIFY(output.contains(QStringLiteral("Failed\t") + dir.filePath(QStringLiteral("c.avi")) +
                                QLatin1Char('\t')));
        // a.mp3 and b.mp3 already exist, and an unattended run has nobody to answer the overwrite
        // question.
        QCOMPARE(output.count(QStringLiteral("Skipped\t")), 2); // nobody said yes to overwriting

        // A batch that cannot start ends the run as failed rather than waiting for nobody.
        TestFiles::write(settings, "[Settings]\nsamefolder=0\noutput=/nonexistent/folder\n");
        // The output folder does not exist, so the run must end with code 2 and the error on
        // standard error, not hang.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE), {QStringLiteral("/AUTOMATE"), dir.path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().contains(
            "Output folder does not exists! Please select another folder."));
    }

    // A playlist on the command line: its files converted, what is no file here told, nothing fetched
    // or opened that could block.
    void unattendedRunOfAPlaylist()
    {
        QTemporaryDir home;
        QTemporaryDir dir;
        // A leading dash and quotes in the name check that the name is never taken as an option.
        QVERIFY(AppTest::copyFile(clip(QStringLiteral("one.avi")),
                                  dir.filePath(QStringLiteral("in/-a \"q\".avi"))));
        QVERIFY(
            AppTest::copyFile(clip(QStringLiteral("two.avi")), dir.filePath(QStringLiteral("b\u00e9.avi"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.avi"))));
        const QString fifo = dir.filePath(QStringLiteral("in/fifo.avi"));
        // Opening a fifo for reading would block until a writer came. It must be ignored as not a
        // regular file.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Latin-1, as an old .m3u is, with Windows line ends; entries relative to the playlist's folder.
        TestFiles::write(dir.filePath(QStringLiteral("in/list.m3u")),
                         "#EXTM3U\r\n#EXTINF:3,a\r\n-a \"q\".avi\r\nmissing.avi\r\n../folder.avi\r\n"
                         "http://127.0.0.1:9/c.avi\r\nfifo.avi\r\n#EXTINF:-1,b\r\n../b\xE9.avi\r\n");
        QDir().mkpath(home.filePath(QStringLiteral("Morvexa")));
        TestFiles::write(home.filePath(QStringLiteral("Morvexa/quorrel.conf")), "[Settings]\nsamefolder=1\n");

        QProcess p;
        p.setProcessEnvironment(AppTest::headlessEnvironment(home.path()));
        p.start(QStringLiteral(TOLVANE_EXECUTABLE),
                {QStringLiteral("/AUTOMATE"), dir.filePath(QStringLiteral("in/list.m3u"))});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        // Builds the expected line through ResultLine::line, so the test follows its exact format.
        const auto ignored = [&](const QString &path, const char *reason) {
            return ResultLine::line(QStringLiteral("Ignored"), path, QLatin1String(reason));
        };
        const QString in = dir.filePath(QStringLiteral("in"));
        // Exact output: the ignored entries first, in playlist order, then the results. Paths keep
        // the playlist's "../" as written. The Latin-1 byte \xE9 must come out as é.
        QCOMPARE(
            p.readAllStandardOutput(),
            ignored(in + "/missing.avi", "no such file or folder") +
                ignored(in + "/../folder.avi", "not a regular file") +
                ignored(QStringLiteral("http://127.0.0.1:9/c.avi"), "a URL, not a local file") +
                ignored(fifo, "not a regular file") +
                ResultLine::line(QStringLiteral("Done!"), in + "/-a \"q\".avi", in + "/-a \"q\".mp3") +
                ResultLine::line(QStringLiteral("Done!"), in + "/../b\u00e9.avi", in + "/../b\u00e9.mp3"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("b\u00e9.mp3"))));
    }

    void commandLineOverrides()
    {
        // Overrides may come after the file and are taken out of arguments; "/AUTOMATE" and the
        // file stay, in their order.
        CommandLine cl = parseCommandLine({QStringLiteral("/AUTOMATE"), QStringLiteral("--jobs=3"),
                                           QStringLiteral("x.avi"), QStringLiteral("--existing=rename")});
        QVERIFY(cl.automate);
        QCOMPARE(cl.jobs, 3);
        QCOMPARE(cl.existing, std::optional<ExistingPolicy>(ExistingPolicy::Rename));
        QCOMPARE(cl.arguments, (QStringList{"/AUTOMATE", "x.avi"}));
        QVERIFY(cl.error.isEmpty());
        // Zero jobs, a non-number and "ask" are each rejected with an error.
        QVERIFY(!parseCommandLine({QStringLiteral("--jobs=0")}).error.isEmpty());
        QVERIFY(!parseCommandLine({QStringLiteral("--jobs=two")}).error.isEmpty());
        QVERIFY(!parseCommandLine({QStringLiteral("--existing=ask")}).error.isEmpty());
        QCOMPARE(parseCommandLine({QStringLiteral("--existing=skip")}).existing,
                 std::optional<ExistingPolicy>(ExistingPolicy::Skip));
        // A format name becomes the index that the parser maps it to; "original" maps to 6.
        QCOMPARE(parseCommandLine({QStringLiteral("--format=flac")}).format, std::optional<int>(4));
        QCOMPARE(parseCommandLine({QStringLiteral("--format=original")}).format, std::optional<int>(6));
        QVERIFY(!parseCommandLine({QStringLiteral("--format=mp4")}).error.isEmpty());
        // The loudness options: a value as taken, or nothing taken and the option named in the error.
        using L = Options::Loudness;
        // Each row gives an argument and what the parser must take from it. An empty optional
        // means nothing is taken. The accepted targets run from -40 to -5, so -70, -4.9 and 0 are
        // refused, and so are "+5", a comma, nan and -inf.
        const struct
        {
            const char *arg;
            std::optional<L> loudness;
            std::optional<double> target;
        } loudnessRows[] = {
            {"--loudness=off", L::Off, {}},
            {"--loudness=tags", L::Tags, {}},
            {"--loudness=normalize", L::Normalize, {}},
            {"--loudness=Normalize", {}, {}},
            {"--loudness=", {}, {}},
            {"--loudness-target=-16.5", {}, -16.5},
            {"--loudness-target=-40", {}, -40.0},
            {"--loudness-target=-5", {}, -5.0},
            {"--loudness-target=abc", {}, {}},
            {"--loudness-target=0", {}, {}},
            {"--loudness-target=-70", {}, {}},
            {"--loudness-target=-4.9", {}, {}},
            {"--loudness-target=+5", {}, {}},
            {"--loudness-target=", {}, {}},
            {"--loudness-target=nan", {}, {}},
            {"--loudness-target=-inf", {}, {}},
            {"--loudness-target=-16,5", {}, {}},
        };
        // A row counts as taken when either value is set. The error must be empty exactly then.
        // Otherwise it must name the option, the part before '=': for "--loudness-target=abc" it
        // must contain "--loudness-target".
        for (const auto &row : loudnessRows) {
            const CommandLine parsed = parseCommandLine({QLatin1String(row.arg), QStringLiteral("x.avi")});
            QVERIFY2(parsed.loudness == row.loudness, row.arg);
            QVERIFY2(parsed.loudnessTarget == row.target, row.arg);
            const bool taken = row.loudness || row.target;
            QVERIFY2(parsed.error.isEmpty() == taken, row.arg);
            QVERIFY2(taken ||
                         parsed.error.contains(QString::fromLatin1(row.arg).section(QLatin1Char('='), 0, 0)),
                     qPrintable(parsed.error));
            // In every row the option is removed and only the file is left in arguments.
            QCOMPARE(parsed.arguments, QStringList{QStringLiteral("x.avi")});
        }

        // The real program: an unattended run with the overrides; the stored settings stay.
        QTemporaryDir home;
        QTemporaryDir dir;
        const QStringList clips{QStringLiteral("one.avi"), QStringLiteral("two.avi"),
                                QStringLiteral("three.avi")};
        for (int i = 0; i < 3; ++i)
            QVERIFY(QFile::copy(clip(clips.at(i)), dir.filePath(QStringLiteral("v%1.avi").arg(i))));
        // An existing output with known content. --existing=skip must leave it as "keep".
        TestFiles::write(dir.filePath(QStringLiteral("v0.mp3")), "keep");
        QDir().mkpath(home.filePath(QStringLiteral("Morvexa")));
        // Stored values that differ from the overrides. They must still be there after the run.
        TestFiles::write(home.filePath(QStringLiteral("Morvexa/quorrel.conf")),
                         "[Settings]\nsamefolder=1\njobs=1\nexisting=0\n");
        QProcess p;
        p.setProcessEnvironment(AppTest::headlessEnvironment(home.path()));
        // Named one by one: a folder scan would take the existing MP3 as an input of its own.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE),
                {QStringLiteral("/AUTOMATE"), QStringLiteral("--jobs=2"),
                 dir.filePath(QStringLiteral("v0.avi")), dir.filePath(QStringLiteral("v1.avi")),
                 dir.filePath(QStringLiteral("v2.avi")), QStringLiteral("--existing=skip")});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QString output = QString::fromLocal8Bit(p.readAllStandardOutput());
        QVERIFY(output.contains(QStringLiteral("Skipped\t") + dir.filePath(QStringLiteral("v0.avi"))));
        QCOMPARE(output.count(QStringLiteral("Done!\t")), 2);
        QCOMPARE(TestFiles::read(dir.filePath(QStringLiteral("v0.mp3"))), QByteArray("keep"));
        const QByteArray stored = TestFiles::read(home.filePath(QStringLiteral("Morvexa/quorrel.conf")));
        QVERIFY(stored.contains("jobs=1"));
        QVERIFY(stored.contains("existing=0"));

        // Every output there already: the batch ends at once, and the run still ends by itself.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE),
                {QStringLiteral("/AUTOMATE"), QStringLiteral("--existing=skip"),
                 dir.filePath(QStringLiteral("v0.avi")), dir.filePath(QStringLiteral("v1.avi")),
                 dir.filePath(QStringLiteral("v2.avi"))});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // The first run made v1.mp3 and v2.mp3, and v0.mp3 was there already, so all three are
        // skipped.
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()).count(QStringLiteral("Skipped\t")), 3);

        // The audio as it is, for this run only: told on standard error, the result line as ever.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE),
                {QStringLiteral("/AUTOMATE"), QStringLiteral("--format=original"),
                 QStringLiteral("--existing=rename"), dir.filePath(QStringLiteral("v1.avi"))});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // v1.mp3 exists, so rename gives "v1 (1).mp3". With --format=original the audio is copied,
        // and standard error says so.
        QCOMPARE(
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QStringLiteral("Done!\t%1\t%2\n")
                .arg(dir.filePath(QStringLiteral("v1.avi")), dir.filePath(QStringLiteral("v1 (1).mp3"))));
        QVERIFY(p.readAllStandardError().contains("copied\t" +
                                                  QFile::encodeName(dir.filePath(QStringLiteral("v1.avi")))));
        // The format override is not written to the stored settings.
        QVERIFY(!TestFiles::read(home.filePath(QStringLiteral("Morvexa/quorrel.conf"))).contains("codec=6"));

        // A bad option ends the program with code 2, even without the unattended switch.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE), {QStringLiteral("--jobs=many")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        // A target outside the range ends the run before any file is touched.
        p.start(QStringLiteral(TOLVANE_EXECUTABLE),
                {QStringLiteral("/AUTOMATE"), QStringLiteral("--loudness=normalize"),
                 QStringLiteral("--loudness-target=-70"), dir.filePath(QStringLiteral("v2.avi"))});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 2);
        // Nothing reaches standard output: the run ends before any file is processed.
        QVERIFY(p.readAllStandardOutput().isEmpty());
        QVERIFY(p.readAllStandardError().contains("--loudness-target takes a loudness from -40 to -5 LUFS"));
    }

    // With TOLVANE_SCREENSHOT set to a folder, saves a picture of the window during a parallel batch.
    void screenshotDuringAParallelBatch()
    {
        const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOT");
        if (dir.isEmpty())
            QSKIP("TOLVANE_SCREENSHOT not set");
        const QStringList longs{clip(QStringLiteral("long.mkv")), clip(QStringLiteral("long 2.mkv"))};
        for (const QString &name : longs)
            QVERIFY(TestMedia::make(name,
                                    {300.0, false, true, {"-c:a", "pcm_s16le", "-ar", "8000", "-ac", "1"}}));
        DialogRecorder dialogs;
        RunOverrides twoJobs;
        twoJobs.jobs = 2;
        auto w = AppTest::openForBatch({clip(QStringLiteral("three.avi")), longs.at(0), longs.at(1),
                                        clip(QStringLiteral("two.avi")), clip(QStringLiteral("one.avi"))},
                                       m_out.path(), twoJobs);
        bool saved = false;
        QTimer t;
        connect(&t, &QTimer::timeout, this, [&] {
            // Waits until the status bar gives a time left and two rows show a percent. Two jobs
            // then run at once, and the picture is taken.
            if (!saved && w->statusBar()->currentMessage().contains(QStringLiteral("left")) &&
                AppTest::statuses(AppTest::files(*w)).filter(QStringLiteral("%")).size() == 2) {
                saved = w->grab().save(dir + QStringLiteral("/parallel.png"));
                // Cancels right after the picture, so the long clips do not run to their end.
                w->Cancel();
            }
        });
        // Checked every 50 ms while the batch runs.
        t.start(50);
        QVERIFY(AppTest::runBatch(w.get()));
        QVERIFY(saved);
    }
};

QTEST_MAIN(TestWindowBatch)
#include "tst_windowbatch.moc"
