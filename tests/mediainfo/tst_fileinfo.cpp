/*
 * Tests the File Properties window (TFileInfo) and its TMyWebBrowser view with Qt Test.
 * initTestCase builds one window over a shown main window, and every test reuses it; init hides it
 * and turns the view's four switches off before each test, so one test's changes do not carry into
 * the next. Tests load a generated clip with setfilename, show the window with showOver, then
 * check its text, layout, keys, context menu, drawn colours and the loudness measure. The helpers
 * above the class build a page that must scroll, find text blocks, count pixels, count child
 * encoder processes through /proc and run the encoder to its end.
 */
#include "mediainfo/mywebbrowser.h"
#include "mediainfo/properties.h"
#include "platform/environment.h"
#include "testmedia.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <unistd.h>

namespace {

// A page long and wide enough to need scrolling in a small view.
QString longPage()
{
    QString page = QStringLiteral("<html><body><pre>");
    // The pre block keeps every line unbroken, so 200 lines of over 300 characters overflow a
    // small view both down and across; lines end in carriage returns, the separator the report
    // also uses.
    for (int i = 0; i < 200; ++i)
        page += QStringLiteral("line %1 %2\r").arg(i).arg(QString(300, u'x'));
    return page + QStringLiteral("</pre></body></html>");
}

// Walks the blocks from first to last and returns the first whose whole text equals text; callers
// treat the returned default block, which is not valid, as no match.
QTextBlock findBlock(const QTextDocument *document, const QString &text)
{
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next())
        if (b.text() == text)
            return b;
    return {};
}

int countPixels(const QImage &image, QRgb colour)
{
    // Alpha is masked off on both sides, so a pixel counts when its red, green and blue match,
    // whatever its transparency.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                ++count;
    return count;
}

// Encoders this process started that have not been reaped yet.
int encoderChildren()
{
    int count = 0;
    // The pid as decimal bytes, so it compares directly with the parent-pid field of each stat
    // line.
    const QByteArray self = QByteArray::number(::getpid());
    // Entries that are not processes either have no stat file and are skipped, or fail the parent
    // check below.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile f(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The name inside the parentheses may itself hold spaces or ')', so fields are taken after
        // the last ')'; the +2 skips it and the following space, leaving the state at index 0 and
        // the parent pid at index 1.
        const QByteArray stat = f.readAll();
        // pid (name) state ppid ...
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // A process counts only if this test is its parent and its name is the encoder's; an ended
        // child keeps its stat entry until reaped, so it still counts until then.
        if (fields.size() > 1 && fields[1] == self && stat.contains("(ffmpeg)"))
            ++count;
    }
    return count;
}

// Runs the encoder to its end; errors gets what it wrote to its error stream.
bool runEncoder(const QStringList &args, QString *errors = nullptr)
{
    QProcess p;
    p.start(TestMedia::ffmpeg(), args);
    // Waits up to 120 s; a timeout, a crash or a non-zero exit all return false and leave errors
    // untouched.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    // The error stream is read only after a clean exit, since the encoder prints its reports
    // there.
    if (errors)
        *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return true;
}

} // namespace

// m_info is built once, parented to m_main, and shared by all tests; m_dir holds the generated
// media and is removed with the test object.
class TestFileInfo : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_clip;
    QMainWindow *m_main = nullptr;
    TFileInfo *m_info = nullptr;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void windowLooksAsDescribed();
    void showOverCentresAndRaises();
    void closingHidesAndKeepsTheWindow();
    void setfilenameReplacesThePage();
    void pageShowsLinesGroupsAndLegends();
    void switchesAreOffByDefault();
    void noContextMenu();
    void ctrlKeysAreSwallowedPlainKeysReachTheView();
    void noFrameNoScrollBars();
    void rendersThePathBoxAndGroups();
    void measuresLoudnessOnRequest();
};

void TestFileInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clip = m_dir.filePath(QStringLiteral("holiday clip.mp4"));
    // A 2 s clip with both picture and sound; the extra arguments fix the codecs, two channels at
    // 128k and the metadata that later tests look for in the report.
    QVERIFY(TestMedia::make(m_clip, {2.0,
                                     true,
                                     true,
                                     {"-c:v", "mpeg4", "-c:a", "libmp3lame", "-b:a", "128k", "-ac", "2",
                                      "-metadata", "title=Harbour at Dawn", "-metadata",
                                      "copyright=(c) 2024 Ana Brel", "-metadata", "genre=Ambient"}}));
    m_main = new QMainWindow;
    m_main->setGeometry(100, 80, 800, 600);
    m_main->show();
    // Waiting for exposure gives the main window a real frame geometry, which showOver centres on.
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // Created once; no test deletes it, and it goes only with m_main.
    m_info = new TFileInfo(m_main);
}

void TestFileInfo::cleanupTestCase()
{
    delete m_main; // takes the File Properties window with it
}

void TestFileInfo::init()
{
    // Tests turn switches on and show the window, so each test starts hidden with all four off.
    m_info->hide();
    m_info->WebBrowser->setContextMenuEnabled(false);
    m_info->WebBrowser->setAcceleratorsEnabled(false);
    m_info->WebBrowser->setBorder3DEnabled(false);
    m_info->WebBrowser->setScrollEnabled(false);
}

void TestFileInfo::windowLooksAsDescribed()
{
    QCOMPARE(m_info->windowTitle(), QStringLiteral("File Properties"));
    QVERIFY(m_info->isWindow());
    QCOMPARE(m_info->parentWidget(), m_main);
    const Qt::WindowFlags flags = m_info->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowContextHelpButtonHint));
    QVERIFY(!m_info->windowIcon().isNull());
    // Later tests grab and measure at this size, which is why the resize further down is undone.
    QCOMPARE(m_info->size(), QSize(437, 372));
    // A dialog of the main window (no task-bar entry), the view above a Close button, both growing with it.
    QCOMPARE(m_info->windowType(), Qt::Dialog);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    const auto *buttons = m_info->findChild<QDialogButtonBox *>(QStringLiteral("buttons"));
    QVERIFY(buttons);
    // The view sits at the top left at full width, with the button box wholly below it.
    QCOMPARE(m_info->WebBrowser->geometry().topLeft(), QPoint(0, 0));
    QCOMPARE(m_info->WebBrowser->width(), m_info->width());
    QVERIFY(buttons->geometry().top() >= m_info->WebBrowser->geometry().bottom());
    m_info->resize(600, 500);
    // QTRY because the layout may apply the new size in a later event.
    QTRY_COMPARE(m_info->WebBrowser->width(), 600);
    m_info->resize(437, 372);
    // Esc and Close close it.
    QTest::keyClick(m_info, Qt::Key_Escape);
    // Esc only hides the window, so it can be shown again for the Close button check.
    QTRY_VERIFY(!m_info->isVisible());
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    buttons->button(QDialogButtonBox::Close)->click();
    QTRY_VERIFY(!m_info->isVisible());

    // A window of its own selects and copies its report.
    TFileInfo fresh(m_main);
    // A new window is used because init turned m_info's switches off; whatever its own constructor
    // sets up for its view is what is tested, and Ctrl+A then Ctrl+C must put the report, title
    // included, on the clipboard.
    fresh.setfilename(m_clip);
    fresh.showOver();
    QVERIFY(QTest::qWaitForWindowExposed(&fresh));
    QTest::keyClick(fresh.WebBrowser, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(fresh.WebBrowser, Qt::Key_C, Qt::ControlModifier);
    QVERIFY2(QGuiApplication::clipboard()->text().contains(QStringLiteral("Harbour at Dawn")),
             qPrintable(QGuiApplication::clipboard()->text().left(200)));
}

void TestFileInfo::showOverCentresAndRaises()
{
    m_info->setfilename(m_clip);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    QVERIFY(m_info->isVisible());
    QVERIFY(!m_info->isModal());
    // Centre to centre, |dx| + |dy| may be at most 2 pixels, leaving room for halving odd sizes.
    const QPoint delta = m_info->frameGeometry().center() - m_main->frameGeometry().center();
    QVERIFY2(delta.manhattanLength() <= 2,
             qPrintable(QStringLiteral("off by %1,%2").arg(delta.x()).arg(delta.y())));
}

void TestFileInfo::closingHidesAndKeepsTheWindow()
{
    // The QPointer becomes null if the window is deleted; flushing deferred deletes below would
    // run any deleteLater that closing queued, so a live guard shows closing only hides.
    QPointer<TFileInfo> guard(m_info);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    QVERIFY(m_info->close());
    QVERIFY(!m_info->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard);
    // Without this attribute, closing it as the last visible window could quit the application.
    QVERIFY(!m_info->testAttribute(Qt::WA_QuitOnClose));
    m_info->showOver();
    QVERIFY(m_info->isVisible());
}

void TestFileInfo::setfilenameReplacesThePage()
{
    m_info->setfilename(m_clip);
    QString text = m_info->WebBrowser->toPlainText();
    QVERIFY(text.contains(m_clip));
    QVERIFY(text.contains(QStringLiteral("Harbour at Dawn")));

    const QString missing = m_dir.filePath(QStringLiteral("removed.avi"));
    // A missing file still gets a page naming it, with none of the old clip's text and its numbers
    // at 0.
    m_info->setfilename(missing);
    text = m_info->WebBrowser->toPlainText();
    QVERIFY(text.contains(missing));
    QVERIFY(!text.contains(m_clip));
    QVERIFY(!text.contains(QStringLiteral("Harbour at Dawn")));
    QVERIFY(text.contains(QStringLiteral("  Sample Rate:      0\n")));
    // Setting a file does not show the window.
    QVERIFY(!m_info->isVisible());
}

void TestFileInfo::pageShowsLinesGroupsAndLegends()
{
    m_info->setfilename(m_clip);
    const QTextDocument *document = m_info->WebBrowser->document();
    const QString text = m_info->WebBrowser->toPlainText();
    // Each carriage return of the report became a line of its own.
    QVERIFY(text.contains(QStringLiteral("  Format:           MPEG-4 Visual\n  Bitrate:          ")));
    QVERIFY(text.contains(
        QStringLiteral("  Sample Rate:      44100\n  Channels:         2\n  Bitrate:          128 kbps")));
    QVERIFY(text.contains(
        QStringLiteral("  Title:    Harbour at Dawn\n  Copyright:(c) 2024 Ana Brel\n  Genre:    Ambient")));
    QVERIFY(!text.contains(u'\r'));

    for (const QString &legend :
         {QStringLiteral("Video Stream:"), QStringLiteral("Audio Stream:"), QStringLiteral("Metadata")}) {
        // Each legend must be its own block, centred, bold, in the given blue.
        const QTextBlock block = findBlock(document, legend);
        QVERIFY2(block.isValid(), qPrintable(legend));
        QVERIFY(block.blockFormat().alignment().testFlag(Qt::AlignHCenter));
        const QTextCharFormat format = block.begin().fragment().charFormat();
        QCOMPARE(format.foreground().color(), QColor(0x00, 0x99, 0xcc));
        QVERIFY(format.fontWeight() >= QFont::Bold);
    }
    const QTextBlock path = findBlock(document, m_clip);
    QVERIFY(path.isValid());
    QVERIFY(path.blockFormat().alignment().testFlag(Qt::AlignHCenter));
}

void TestFileInfo::switchesAreOffByDefault()
{
    // A view made alone shows the defaults; an invalid QVariant would mean the property is not
    // declared.
    TMyWebBrowser view;
    for (const char *name :
         {"ContextMenuEnabled", "AcceleratorsEnabled", "Border3DEnabled", "ScrollEnabled"}) {
        const QVariant value = view.property(name);
        QVERIFY2(value.isValid(), name);
        QCOMPARE(value.toBool(), false);
        // setProperty returns true only for a declared Q_PROPERTY; for an unknown name it adds a
        // dynamic property and returns false.
        QVERIFY(view.setProperty(name, true));
        QCOMPARE(view.property(name).toBool(), true);
    }
}

void TestFileInfo::noContextMenu()
{
    TMyWebBrowser *view = m_info->WebBrowser;
    m_info->setfilename(m_clip);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    const QPoint at(40, 40);
    // The event is sent straight to the viewport, so the test does not depend on how the platform
    // triggers context menus.
    auto rightClick = [&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    rightClick();
    // No popup means the right-click was swallowed.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    // The same right-click with the switch on opens the view's own menu.
    view->setContextMenuEnabled(true);
    rightClick();
    QWidget *popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    // Closed so the popup cannot grab input in later tests.
    popup->close();
}

void TestFileInfo::ctrlKeysAreSwallowedPlainKeysReachTheView()
{
    TMyWebBrowser view;
    view.resize(200, 100);
    // Fills the view with the long page, giving something to select and scroll.
    loadhtml(longPage(), &view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setFocus();

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    // With accelerators off, Ctrl+A must select nothing and Ctrl+End must leave the view at its
    // top.
    QVERIFY(!view.textCursor().hasSelection());
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.verticalScrollBar()->value(), 0);

    // Plain Space pages down and Home goes back, so only Ctrl combinations are held back.
    QTest::keyClick(&view, Qt::Key_Space);
    QVERIFY(view.verticalScrollBar()->value() > 0);
    QTest::keyClick(&view, Qt::Key_Home);
    QCOMPARE(view.verticalScrollBar()->value(), 0);

    // With shortcuts on, the same Ctrl+A selects: the view does get it otherwise.
    view.setAcceleratorsEnabled(true);
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QVERIFY(view.textCursor().hasSelection());
}

void TestFileInfo::noFrameNoScrollBars()
{
    TMyWebBrowser *view = m_info->WebBrowser;
    // The long page in the window's own view, whose border and scroll switches init turned off.
    loadhtml(longPage(), view);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    QCOMPARE(view->frameShape(), QFrame::NoFrame);
    QCOMPARE(view->frameWidth(), 0);
    QCOMPARE(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // A maximum above 0 shows the page does overflow, so the hidden bars come from the policy and
    // not from a short page.
    QVERIFY(view->verticalScrollBar()->maximum() > 0); // the page is longer than the view
    QVERIFY(!view->verticalScrollBar()->isVisible());
    QVERIFY(!view->horizontalScrollBar()->isVisible());

    view->setBorder3DEnabled(true);
    view->setScrollEnabled(true);
    QVERIFY(view->frameWidth() > 0);
    // QTRY because the bar's visibility changes only after the view lays itself out again.
    QTRY_VERIFY(view->verticalScrollBar()->isVisible());
}

void TestFileInfo::rendersThePathBoxAndGroups()
{
    m_info->setfilename(m_clip);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    // grab draws the window into a pixmap, so the check works on the window's own rendering.
    const QImage image = m_info->grab().toImage();
    // When TOLVANE_SCREENSHOT names a file, the grab is saved there as well; unset or empty skips
    // saving.
    const QString shot = qEnvironmentVariable("TOLVANE_SCREENSHOT");
    if (!shot.isEmpty())
        QVERIFY(image.save(shot));
    // The grey path box and the light borders of the box and the three groups.
    QVERIFY(countPixels(image, qRgb(0xee, 0xee, 0xee)) > 2000);
    // The border grey must cover more than 4 * 4 * 400 = 6400 pixels.
    QVERIFY(countPixels(image, qRgb(0xdd, 0xdd, 0xdd)) > 4 * 4 * 400);
}

void TestFileInfo::measuresLoudnessOnRequest()
{
    // A 5 s stereo tone: 1/8 of full scale, less 6 dB, less 3 dB as its one channel is spread over two,
    // peaks at -27.07 dBFS.
    const QString tone = m_dir.filePath(QStringLiteral("tone.flac"));
    // The extra arguments lower the tone by 6 dB and spread its one channel over two.
    QVERIFY(TestMedia::make(tone, {5.0, false, true, {"-af", "volume=-6dB", "-ac", "2"}}));
    const QString blip = m_dir.filePath(QStringLiteral("blip.wav"));
    // 0.3 s is less than one 400 ms block, so no integrated loudness can be formed.
    QVERIFY(TestMedia::make(blip, {0.3, false, true, {}}));
    const QString silent = m_dir.filePath(QStringLiteral("video only.mp4"));
    QVERIFY(TestMedia::make(silent, {1.0, true, false, {"-c:v", "mpeg4"}}));
    // Half an hour of silence: small, quick to make, and long to measure.
    const QString hour = m_dir.filePath(QStringLiteral("long.flac"));
    // Made with the encoder's null source rather than TestMedia: 1800 s of stereo silence at 48
    // kHz, which takes long enough to measure that it can be stopped midway.
    QVERIFY(runEncoder({"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo:d=1800", "-c:a",
                        "flac", hour}));
    QString report;
    // The encoder's own loudnorm reading of the tone, printed as JSON on its error stream while
    // the output is thrown away, is the reference.
    QVERIFY(runEncoder(
        {"-hide_banner", "-nostats", "-i", tone, "-af", "loudnorm=print_format=json", "-f", "null", "-"},
        &report));
    const QJsonObject reference =
        QJsonDocument::fromJson(report.mid(report.lastIndexOf(u'{')).toUtf8()).object();
    // On failure the tail of the error stream is printed.
    QVERIFY2(reference.contains(QStringLiteral("input_i")), qPrintable(report.right(600)));

    // The widgets are found by object name, so renaming them breaks this test.
    auto *button = m_info->findChild<QPushButton *>(QStringLiteral("measureLoudness"));
    auto *progress = m_info->findChild<QProgressBar *>(QStringLiteral("loudnessProgress"));
    auto *result = m_info->findChild<QLabel *>(QStringLiteral("loudness"));
    QVERIFY(button && progress && result);
    const QString measure = QStringLiteral("&Measure loudness");

    // Nothing to measure in a file without audio.
    m_info->setfilename(silent);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    // Without audio, the button is disabled and neither progress nor result is shown.
    QVERIFY(!button->isEnabled());
    QVERIFY(!progress->isVisible());
    QVERIFY(!result->isVisible());

    // A long measure runs with progress and a Stop button, beside a live window.
    m_info->setfilename(hour);
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), measure);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), QStringLiteral("&Stop"));
    QVERIFY(progress->isVisible());
    // Exactly one encoder child while measuring.
    QTRY_COMPARE(encoderChildren(), 1);
    // QTRY keeps the event loop running, so the bar reaching a 0 to 100 scale and moving shows
    // progress arrives while the window stays responsive.
    QTRY_VERIFY(progress->maximum() == 100 && progress->value() > 0);
    // Stop ends the encoder.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(button->text(), measure);
    QVERIFY(!progress->isVisible());
    // In a moment, well before the measure would have ended by itself.
    QTRY_COMPARE_WITH_TIMEOUT(encoderChildren(), 0, 2000);
    QVERIFY(!result->isVisible());
    // So does closing the window.
    QTest::mouseClick(button, Qt::LeftButton);
    // A second measure is started so that hiding the window can be shown to stop it.
    QTRY_COMPARE(encoderChildren(), 1);
    // Esc hides the window; the encoder must end and the button must return to its first text.
    QTest::keyClick(m_info, Qt::Key_Escape);
    QTRY_VERIFY(!m_info->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(encoderChildren(), 0, 2000);
    QCOMPARE(button->text(), measure);
    m_info->showOver();
    QVERIFY(QTest::qWaitForWindowExposed(m_info));
    // And another file: what the old measure says late is not shown for the new one.
    QTest::mouseClick(button, Qt::LeftButton);
    // A running measure is needed for the file switch to interrupt.
    QTRY_COMPARE(encoderChildren(), 1);
    // Switching files stops the measure, and the button resets at once, before the encoder has
    // ended.
    m_info->setfilename(tone);
    QCOMPARE(button->text(), measure);
    QTRY_COMPARE_WITH_TIMEOUT(encoderChildren(), 0, 2000);
    // 300 ms more, so any late result from the old encoder has had time to arrive.
    QTest::qWait(300);
    QVERIFY(!result->isVisible());

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(result->isVisible());
    QVERIFY(!progress->isVisible());
    QCOMPARE(button->text(), measure);
    // Two decimals for loudness and peak, one for range, the three figures separated by three
    // spaces.
    static const QRegularExpression figures(QStringLiteral(
        R"(^Integrated loudness: (-\d+\.\d\d) LUFS   True peak: (-\d+\.\d\d) dBTP   Loudness range: (\d+\.\d) LU$)"));
    // The window may wrap the line between its figures, not inside them.
    const QString line = result->text().replace(QChar::Nbsp, u' ');
    // Once the three-space gaps are removed no plain space remains, so a line can break only
    // between figures.
    QVERIFY(!result->text().remove(QStringLiteral("   ")).contains(u' '));
    const QRegularExpressionMatch match = figures.match(line);
    QVERIFY2(match.hasMatch(), qPrintable(result->text()));
    const double lufs = match.captured(1).toDouble();
    const double expected = reference.value(QStringLiteral("input_i")).toString().toDouble();
    QVERIFY2(qAbs(lufs - expected) <= 0.1,
             qPrintable(QStringLiteral("%1 against %2").arg(lufs).arg(expected)));
    QVERIFY2(qAbs(match.captured(2).toDouble() - -27.07) <= 0.1, qPrintable(result->text()));
    QCOMPARE(match.captured(3), QStringLiteral("0.0")); // a steady tone
    QCOMPARE(encoderChildren(), 0);

    // Too short for one 400 ms block.
    m_info->setfilename(blip);
    // Switching files hides the previous result.
    QVERIFY(!result->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(result->isVisible());
    QCOMPARE(result->text(), QStringLiteral("Integrated loudness: silent or too short to measure"));

    // A failure names the reason in one line.
    Environment::setEncoderPathForTesting(m_dir.filePath(QStringLiteral("no such encoder")));
    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(result->isVisible());
    // Reset right after the result shows, before any check that could end the test early.
    Environment::setEncoderPathForTesting({});
    QVERIFY2(result->text().startsWith(QStringLiteral("Loudness not measured: ")),
             qPrintable(result->text()));
    QVERIFY(result->text().contains(QStringLiteral("no such encoder")));
    QVERIFY(!result->text().contains(u'\n'));
}

QTEST_MAIN(TestFileInfo)
#include "tst_fileinfo.moc"
