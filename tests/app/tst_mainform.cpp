/*
 * Drives the real main window and settings window in-process, as a person would: keys, clicks,
 * menus and combo boxes. Before the application exists, initMain points configuration at a
 * temporary home. init() then deletes the settings file, so each test starts from defaults unless
 * it writes its own with writeSettings before open(). DialogRecorder collects every message box,
 * file dialog and launch the window asks for, and hands out queued answers, so tests check what
 * would have been shown. Most tests read AppTest::settings() or the saved file after closing the
 * window. A few start the executable as a separate process to check its command line and the
 * language it speaks.
 */
#include "app/logwindow.h"
#include "app/queuemodel.h"
#include "apptest.h"
#include "batch/conversionqueue.h"
#include "dialogrecorder.h"
#include "mediainfo/properties.h"
#include "testmedia.h"

#include "app/filelist.h"
#include "app/mainform.h"
#include "app/settingsform.h"
#include "app/statuscell.h"
#include "batch/listtexts.h"
#include "platform/dialogs.h"
#include "platform/environment.h"
#include "platform/translations.h"
#include "settings/options.h"
#include "settings/store.h"
#include "update/checkpad.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

QString settingsFile()
{
    // Lies under the temporary config home set by initMain, never the user's own.
    return QDir(AppTest::configHome()).filePath(QStringLiteral("Morvexa/quorrel.conf"));
}

void writeSettings(const QByteArray &text)
{
    // The folder may not exist yet in a fresh config home, so it is made first.
    QDir().mkpath(QDir(AppTest::configHome()).filePath(QStringLiteral("Morvexa")));
    QFile f(settingsFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed when f goes out of scope, so the text is on disk before the window is
    // opened.
    f.write(text);
}

// The config field each settings combo box edits, by the box's name.
int config::*fieldOf(const QString &name)
{
    // The table is built once; value() gives a null member pointer for any name not listed, which
    // newChoicesWriteTheirFields checks before using it.
    static const QHash<QString, int config::*> fields{{"mp3vbr", &config::mp3vbr},
                                                      {"aacsrate", &config::aacsrate},
                                                      {"aacmode", &config::aacmode},
                                                      {"aacbitrate", &config::aacbitrate},
                                                      {"opussrate", &config::opussrate},
                                                      {"opusmode", &config::opusmode},
                                                      {"opusbitrate", &config::opusbitrate},
                                                      {"flacsrate", &config::flacsrate},
                                                      {"flacmode", &config::flacmode},
                                                      {"flaclevel", &config::flaclevel},
                                                      {"vorbissrate", &config::vorbissrate},
                                                      {"vorbismode", &config::vorbismode},
                                                      {"vorbisquality", &config::vorbisquality},
                                                      {"cover", &config::cover}};
    return fields.value(name);
}

// Clicks the page-list entry with that caption, as a person would.
void clickPage(Tsettingsform *s, const QString &caption)
{
    // The pageList tree of the settings window.
    auto *list = AppTest::control<QTreeWidget>(s, "pageList");
    const QList<QTreeWidgetItem *> found = list->findItems(caption, Qt::MatchExactly);
    // Exactly one entry must carry the caption, or the click would be ambiguous.
    QVERIFY2(found.size() == 1, qPrintable(caption));
    // The click lands on the centre of the entry's rectangle in viewport coordinates, and the next
    // check proves it selected that entry.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.at(0)).center());
    QCOMPARE(list->currentItem(), found.at(0));
}

// Every control of a shown page lies inside it, at least as wide as its content needs.
void verifyShownWhole(const QWidget *page)
{
    // findChildren searches recursively, so controls inside group boxes are checked too.
    for (const QWidget *c : page->findChildren<QWidget *>()) {
        QVERIFY2(page->rect().contains(c->geometry()), qPrintable(c->objectName()));
        // A control narrower than its minimum size hint would cut off its text.
        QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(c->objectName()));
    }
}

// A main menu command by its caption, its mnemonic's '&' left out.
QAction *actionFor(const Tmainform &w, const QString &caption)
{
    for (QAction *a : w.windowActions()) {
        // Removing '&' turns a caption such as "E&xit" into "Exit" before comparing.
        if (a->text().remove(QLatin1Char('&')) == caption)
            return a;
    }
    // nullptr when no command has that caption.
    return nullptr;
}

// A dark Fusion palette, as a dark desktop theme gives.
QPalette darkPalette()
{
    // The constructor derives a whole palette from the button colour; the roles the tests read are
    // then set explicitly, and three of them also for the Disabled group.
    QPalette p(QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    return p;
}

// How many of a label's drawn pixels lie near that colour.
int pixelsNear(QLabel *label, const QColor &colour)
{
    // Sized to its hint first, so the grab covers the text and not a stretched empty area.
    label->resize(label->sizeHint());
    const QImage image = label->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when the summed channel differences are under 40; for example,
            // (0x70,0xb0,0xf8) against the link colour (0x6c,0xb4,0xff) differs by 4+4+7 = 15.
            if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                    qAbs(c.blue() - colour.blue()) <
                40)
                ++count;
        }
    }
    return count;
}

// Chooses an entry of a combo box with the keyboard: first entry, then down.
void chooseWithKeys(QComboBox *box, int position)
{
    // Home selects the first entry and each Down moves one step, so position 0 sends Home alone.
    // Key presses make the box emit activated, which setCurrentIndex alone does not.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < position; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}
} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the application object is made, so settings are redirected
    // before anything reads them.
    static void initMain() { AppTest::useTemporaryConfigHome(); }

private:
    // Every test opens its own window; the unique_ptr destroys it at the end of the test.
    static std::unique_ptr<Tmainform> open(const QStringList &args = {}) { return AppTest::openWindow(args); }

private Q_SLOTS:
    // Each test begins with no settings file, so defaults apply unless it writes one.
    void init() { QFile::remove(settingsFile()); }

    void firstStartUsesTheDefaults()
    {
        // Installed before the window opens so that any box at start-up is recorded.
        DialogRecorder dialogs;
        auto w = open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Tolvane 1.8.0.0"));
        // The designed size, wider where the longest format name needs it to show whole.
        QCOMPARE(w->centralWidget()->height(), 427);
        QVERIFY(w->centralWidget()->width() >= 597);
        QVERIFY(AppTest::formatBox(*w)->width() >= AppTest::formatBox(*w)->sizeHint().width());
        QCOMPARE(AppTest::files(*w)->columnWidth(0), 260);
        QCOMPARE(AppTest::files(*w)->columnWidth(1), 160);
        // Column 2 starts hidden; columns 0, 1 and 3 have fixed starting widths.
        QVERIFY(AppTest::files(*w)->isColumnHidden(2));
        QCOMPARE(AppTest::files(*w)->columnWidth(3), 80);
        // The last column takes the rest: the list needs no horizontal scroll bar.
        QVERIFY(AppTest::files(*w)->header()->stretchLastSection());
        QVERIFY(AppTest::files(*w)->columnWidth(4) >= AppTest::files(*w)->header()->minimumSectionSize());
        // QTRY because the header settles to the viewport's width only after the window is laid
        // out.
        QTRY_COMPARE(AppTest::files(*w)->header()->length(), AppTest::files(*w)->viewport()->width());
        QCOMPARE(AppTest::files(*w)->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!AppTest::files(*w)->horizontalScrollBar()->isVisible());
        QCOMPARE(AppTest::files(*w)->model()->headerData(4, Qt::Horizontal).toString(),
                 QStringLiteral("Status"));
        QCOMPARE(AppTest::formatBox(*w)->currentIndex(), 0);
        QCOMPARE(AppTest::formatBox(*w)->itemText(1), QStringLiteral("WAV - WAV PCM Encoder"));
        QCOMPARE(AppTest::outputFolder(*w)->text(), AppTest::settings().output);
        QVERIFY(AppTest::outputFolder(*w)->isReadOnly());
        QCOMPARE(w->minimumSize(), QSize(420, 290));
        // A first start with no settings file raises no box at all.
        QVERIFY(dialogs.requests.isEmpty());
    }

    void controlsFollowTheirAnchors()
    {
        DialogRecorder dialogs;
        auto w = open();
        // Where a control sits in the window's client area, whichever panel holds it.
        const auto inClient = [&](const QWidget *c) { return c->mapTo(w->centralWidget(), QPoint()); };
        const QRect list = AppTest::files(*w)->geometry();
        const QRect browse(inClient(AppTest::browseButton(*w)), AppTest::browseButton(*w)->size());
        // Grows the window by 100×50; the list must grow by the same amounts, and the Browse
        // button moves by them at its old size.
        w->resize(w->width() + 100, w->height() + 50);
        QTRY_COMPARE(AppTest::files(*w)->width(), list.width() + 100);
        QCOMPARE(AppTest::files(*w)->height(), list.height() + 50);
        QCOMPARE(inClient(AppTest::browseButton(*w)), browse.topLeft() + QPoint(100, 50));
        QCOMPARE(AppTest::browseButton(*w)->size(), browse.size());
        // The progress bar keeps its distance from the bottom: 331 plus the 50 added.
        QCOMPARE(AppTest::progressBar(*w)->y(), 331 + 50);
    }

    void restartKeepsWhatTheUserChose()
    {
        DialogRecorder dialogs;
        QTemporaryDir out;
        {
            auto w = open();
            w->resize(700, 520);
            AppTest::files(*w)->setColumnWidth(0, 111);
            AppTest::files(*w)->setColumnWidth(3, 99);
            AppTest::formatBox(*w)->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, so the handler is called directly for the
            // format to be recorded.
            w->formatboxChange();
            // The answer is queued before the folder dialog is requested, and selectpathClick
            // takes it as the chosen folder.
            dialogs.answers << Dialogs::Reply{Dialogs::Answer::Ok, {out.path()}};
            w->selectpathClick();
            QCOMPARE(AppTest::outputFolder(*w)->text(), out.path());
            Tsettingsform *s = AppTest::settingsForm(*w);
            AppTest::control<QCheckBox>(s, "samefolder")->click();
            AppTest::control<QCheckBox>(s, "recurse")->click();
            AppTest::control<QCheckBox>(s, "askoverwrite")->click();
            AppTest::control<QComboBox>(s, "mp3bitrate")->setCurrentIndex(0);
            // activated is emitted by hand, because a programmatic index change alone does not
            // store the choice.
            Q_EMIT AppTest::control<QComboBox>(s, "mp3bitrate")->activated(0);
            AppTest::control<QComboBox>(s, "wavsrate")->setCurrentIndex(6);
            Q_EMIT AppTest::control<QComboBox>(s, "wavsrate")->activated(6);
            // Closing saves the size, column widths and choices that the reopened window must
            // show.
            QVERIFY(w->close());
        }
        QVERIFY(QFile::exists(settingsFile()));
        auto w = open();
        QCOMPARE(w->size(), QSize(700, 520));
        QCOMPARE(AppTest::files(*w)->columnWidth(0), 111);
        QCOMPARE(AppTest::files(*w)->columnWidth(3), 99);
        // The last column takes what the others leave.
        QCOMPARE(AppTest::files(*w)->header()->length(), AppTest::files(*w)->viewport()->width());
        QCOMPARE(AppTest::formatBox(*w)->currentIndex(), 1);
        QCOMPARE(AppTest::outputFolder(*w)->text(), out.path());
        // Idle from the start, before the settings window is ever made.
        QVERIFY(!AppTest::outputFolder(*w)->isEnabled());
        QVERIFY(AppTest::control<QCheckBox>(AppTest::settingsForm(*w), "samefolder")->isChecked());
        QVERIFY(AppTest::control<QCheckBox>(AppTest::settingsForm(*w), "recurse")->isChecked());
        QVERIFY(!AppTest::control<QCheckBox>(AppTest::settingsForm(*w), "askoverwrite")->isChecked());
        QCOMPARE(AppTest::control<QComboBox>(AppTest::settingsForm(*w), "mp3bitrate")->currentIndex(), 0);
        QCOMPARE(AppTest::control<QComboBox>(AppTest::settingsForm(*w), "wavsrate")->currentIndex(), 6);
        // Position 0 of mp3bitrate is stored as the field value 0.
        QCOMPARE(AppTest::settings().mp3bitrate, 0);
        QVERIFY(w->close());
    }

    // A stored size is fitted to the screen, and stored again only when the person changed it.
    void hugeStoredSizeIsFittedNotStored()
    {
        // Both stored dimensions are larger than any screen.
        writeSettings("[Settings]\nwidth=2000000000\nheight=2000000000\n");
        DialogRecorder dialogs;
        auto w = open();
        const QSize screen = w->screen()->availableGeometry().size();
        QVERIFY(w->width() <= screen.width() && w->height() <= screen.height());
        QVERIFY(w->close());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The stored value stays as it was, because nobody resized the window.
        QVERIFY(f.readAll().contains("width=2000000000"));
    }

    void badStoredValueIsReportedOnceAndTheRestKept()
    {
        // The capitalised key "Width" holds a bad value, recurse=2 is another stored value, and
        // user=Kept is a key the window does not use.
        writeSettings("[Settings]\nWidth=abc\nheight=400\nrecurse=2\nuser=Kept\nbitrate=1\n");
        DialogRecorder dialogs;
        auto w = open();
        // QTRY because the report may arrive after the window opens; exactly one box, for width
        // only.
        QTRY_COMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("Invalid data type for 'width'."));
        QCOMPARE(dialogs.requests.at(0).caption, QStringLiteral("Tolvane"));
        QCOMPARE(dialogs.requests.at(0).icon, Dialogs::Icon::Error);
        QCOMPARE(w->height(), 400);
        // recurse=2 still shows the box checked, and it is saved as recurse=1.
        QVERIFY(AppTest::control<QCheckBox>(AppTest::settingsForm(*w), "recurse")->isChecked());
        QVERIFY(w->close());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // An unknown key survives the save, while the bad "Width" entry is gone.
        QVERIFY(text.contains(QStringLiteral("user=Kept")));
        QVERIFY(text.contains(QStringLiteral("recurse=1")));
        QVERIFY(!text.contains(QStringLiteral("Width")));
    }

    void closingWhileBusyIsRefused()
    {
        DialogRecorder dialogs;
        auto w = open();
        // A batch that runs until it is stopped.
        QTemporaryDir bin;
        QFile fake(bin.filePath(QStringLiteral("encoder")));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        // The fake encoder sleeps for a minute, so the batch stays busy until it is stopped.
        fake.write("#!/bin/sh\nexec sleep 60\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // Points the window at the fake instead of a real encoder; it is reset below before the
        // window closes.
        Environment::setEncoderPathForTesting(fake.fileName());
        AppTest::settings().output = bin.path();
        const QString clip = bin.filePath(QStringLiteral("clip.mkv"));
        QVERIFY(TestMedia::make(clip, {1.0, false, true, {}}));
        w->addfile(clip);
        w->Convert();
        QVERIFY(w->isBusy());
        // Cleared so that only the box caused by the close attempt is counted.
        dialogs.requests.clear();
        // close() returns false while busy, and the window stays shown.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(dialogs.requests.size(), 1);
        QCOMPARE(dialogs.requests.at(0).text, QStringLiteral("Operation in progress. Please wait..."));
        QCOMPARE(dialogs.requests.at(0).caption, QStringLiteral("Operation in progress"));
        QCOMPARE(dialogs.requests.at(0).icon, Dialogs::Icon::Warning);
        // The warning is owned by the main window.
        QVERIFY(dialogs.requests.at(0).owner == w.get());
        // Exit from the menu is refused too while busy.
        actionFor(*w, QStringLiteral("Exit"))->trigger();
        QVERIFY(w->isVisible());
        w->Cancel();
        QTRY_VERIFY(!w->isBusy());
        // Reset before the last Exit, so later tests use the normal encoder path.
        Environment::setEncoderPathForTesting(QString());
        actionFor(*w, QStringLiteral("Exit"))->trigger();
        QVERIFY(!w->isVisible());
    }

    void menusHaveTheirCaptionsAndShortcuts()
    {
        DialogRecorder dialogs;
        auto w = open();
        QStringList menus;
        for (QAction *a : w->menuBar()->actions()) {
            menus << a->text();
            // Each menu's commands have mnemonics of their own.
            QSet<QKeySequence> keys;
            for (QAction *item : a->menu()->actions()) {
                // Entries of the Tools menu are left out of the mnemonic check.
                if (item->isSeparator() || a->text() == QLatin1String("&Tools"))
                    continue;
                // mnemonic() reads the key after '&'; e.g. "&Add Files..." gives Alt+A. An empty
                // key or a repeat within one menu fails.
                const QKeySequence key = QKeySequence::mnemonic(item->text());
                QVERIFY2(!key.isEmpty() && !keys.contains(key), qPrintable(item->text()));
                keys.insert(key);
            }
        }
        QCOMPARE(menus, (QStringList{"&File", "&Action", "&Tools", "&Help"}));
        const QList<std::pair<QString, QKeySequence>> expected{
            {"Add Files...", QKeySequence(Qt::CTRL | Qt::Key_A)},
            {"Add Folder", QKeySequence(Qt::CTRL | Qt::Key_F)},
            {"Delete Selected", QKeySequence(Qt::Key_Delete)},
            {"Clear All", QKeySequence()},
            {"Open List...", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"Save List...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {"File Properties", QKeySequence(Qt::CTRL | Qt::Key_P)},
            {"Exit", QKeySequence(Qt::ALT | Qt::Key_F4)},
            {"Convert", QKeySequence(Qt::Key_F5)},
            {"Stop", QKeySequence(Qt::Key_F8)},
            {"Pause", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)},
            {"Settings", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"Contents", QKeySequence(Qt::Key_F1)},
            {"Check updates...", QKeySequence()}};
        // Each caption must exist and carry exactly this shortcut; QKeySequence() means none.
        for (const auto &[caption, key] : expected) {
            QAction *a = actionFor(*w, caption);
            QVERIFY2(a, qPrintable(caption));
            QCOMPARE(a->shortcut(), key);
        }
        QStringList listMenu;
        QSet<QKeySequence> listKeys;
        for (QAction *a : AppTest::listMenu(*w)->actions()) {
            // Separators are listed as "-" so the expected list shows where they fall.
            listMenu << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(QLatin1Char('&')));
            const QKeySequence key = QKeySequence::mnemonic(a->text());
            QVERIFY2(a->isSeparator() || (!key.isEmpty() && !listKeys.contains(key)), qPrintable(a->text()));
            // A separator's empty key is inserted too; it is harmless, because separators skip the
            // check.
            listKeys.insert(key);
        }
        QCOMPARE(listMenu, (QStringList{"Add File...", "Delete File...", "Clear All", "File Properties",
                                        "Audio track", "Show log\u2026", "-", "Convert", "Help"}));
        QStringList buttons;
        QStringList tips;
        // Button order matters: commandsReachTheirHandlers presses them by index.
        for (QToolButton *b : w->toolButtons()) {
            buttons << b->text();
            tips << b->toolTip();
            // Every button has the same fixed size and a 32×32 icon.
            QCOMPARE(b->size(), QSize(57, 52));
            QCOMPARE(b->iconSize(), QSize(32, 32));
        }
        QCOMPARE(buttons, (QStringList{"Add file", "Add folder", "Delete", "Clear", "Convert", "Stop",
                                       "Pause", "Settings", "Help"}));
        QCOMPARE(tips, (QStringList{"Add file (Ctrl+A)", "Add folder (Ctrl+F)", "Delete (Del)", "Clear",
                                    "Convert (F5)", "Stop (F8)", "Pause (Ctrl+Shift+P)", "Settings (Ctrl+S)",
                                    "Help (F1)"}));
        // Alt+F opens the File menu.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(w->menuBar()->actions().at(0)->menu()->isVisible());
        // Hidden so the open menu does not affect the next test.
        w->menuBar()->actions().at(0)->menu()->hide();
    }

    // Each command reaches its handler: what the handler does first is visible through the seams.
    void commandsReachTheirHandlers()
    {
        DialogRecorder dialogs;
        auto w = open();
        // The output folder is set to a folder that exists.
        AppTest::settings().output = AppTest::configHome();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));

        // constLast() assumes at least one recorded request.
        const auto lastKind = [&] { return dialogs.requests.constLast().kind; };
        QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(lastKind(), Dialogs::Kind::OpenFiles);
        QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(lastKind(), Dialogs::Kind::Folder);
        QTest::keyClick(w.get(), Qt::Key_F5);
        // Convert with an empty list raises this warning instead of starting anything.
        QCOMPARE(dialogs.requests.constLast().text,
                 QStringLiteral("Conversion list is empty. Please add files before start conversion."));
        // Nothing runs: Stop waits for a batch or a scan.
        QVERIFY(!actionFor(*w, QStringLiteral("Stop"))->isEnabled());
        // Index 5 is Stop in the button order checked in menusHaveTheirCaptionsAndShortcuts.
        QVERIFY(!w->toolButtons().at(5)->isEnabled());
        QTest::keyClick(w.get(), Qt::Key_F8);
        // F8 with nothing running does not set the engine to stopping.
        QVERIFY(!w->engine().isStopping());
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(AppTest::settingsForm(*w)->isVisible());
        AppTest::settingsForm(*w)->hide();

        // Toolbar buttons.
        const int before = dialogs.requests.size();
        // The index of the first new request is kept, so this click's own request is the one
        // checked.
        w->toolButtons().at(0)->click();
        QCOMPARE(dialogs.requests.at(before).kind, Dialogs::Kind::OpenFiles);
        w->toolButtons().at(1)->click();
        QCOMPARE(lastKind(), Dialogs::Kind::Folder);
        // Index 4 is Convert; with an empty list it raises the box captioned "Warning!".
        w->toolButtons().at(4)->click();
        QCOMPARE(dialogs.requests.constLast().caption, QStringLiteral("Warning!"));
        // Pause waits for a batch.
        QVERIFY(!w->toolButtons().at(6)->isEnabled());
        QVERIFY(!actionFor(*w, QStringLiteral("Pause"))->isEnabled());
        w->toolButtons().at(7)->click();
        QVERIFY(AppTest::settingsForm(*w)->isVisible());
        AppTest::settingsForm(*w)->hide();

        // Help: the manual beside the program, through the launcher or the error report.
        const int launches = dialogs.launches.size();
        const int boxes = dialogs.requests.size();
        w->toolButtons().at(8)->click();
        // The manual is either launched or reported missing in a box; one of the two counts must
        // grow by one.
        QVERIFY(dialogs.launches.size() == launches + 1 || dialogs.requests.size() == boxes + 1);

        // Never toward the real site from a test: a closed port on this machine.
        QCOMPARE(AppTest::updater(*w)->URLCurrVerFile,
                 QStringLiteral("https://www.morvexa.com/quorrel/quorrel.xml"));
        // The update address is pointed at a closed port on this machine; the check must start,
        // then end within 40 s without reaching anything.
        AppTest::updater(*w)->URLCurrVerFile = QStringLiteral("http://127.0.0.1:9/quorrel/quorrel.xml");
        actionFor(*w, QStringLiteral("Check updates..."))->trigger();
        QVERIFY(AppTest::updater(*w)->isChecking());
        QTRY_VERIFY_WITH_TIMEOUT(!AppTest::updater(*w)->isChecking(), 40000);
    }

    void encoderOptionsOpensThePageOfTheFormat()
    {
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        auto *pages = AppTest::control<QTreeWidget>(s, "pageList");
        auto *notebook = AppTest::control<QStackedWidget>(s, "notebook");
        QStringList nodes;
        for (int i = 0; i < pages->topLevelItemCount(); ++i)
            nodes << pages->topLevelItem(i)->text(0);
        QCOMPARE(nodes, (QStringList{"General", "MP3", "WAV", "AAC", "Opus", "FLAC", "Vorbis", "Output",
                                     "Loudness", "About"}));
        // One notebook page for each entry in the list, in the same order.
        QCOMPARE(notebook->count(), nodes.size());

        // Each encoding format opens its own page; the original audio has none.
        auto *button = AppTest::control<QPushButton>(w.get(), "encoderOptionsButton");
        const QStringList formatPages{"MP3", "WAV", "AAC", "Opus", "FLAC", "Vorbis"};
        // Every format in the box, in order; the stored codec equals the box's position.
        for (int format = 0; format < AppTest::formatBox(*w)->count(); ++format) {
            AppTest::formatBox(*w)->setCurrentIndex(format);
            Q_EMIT AppTest::formatBox(*w)->activated(format);
            QCOMPARE(AppTest::settings().codec, format);
            // The original-audio entry has no options page, so its button is disabled.
            if (format == Options::Original) {
                QVERIFY(!button->isEnabled());
                continue;
            }
            QVERIFY(button->isEnabled());
            // Returning to page 0 first makes the button's page change visible.
            s->selectPage(0);
            button->click();
            QVERIFY(s->isVisible());
            QCOMPARE(pages->currentItem()->text(0), formatPages.at(format));
            // The notebook shows the page whose caption the button chose, found by its position in
            // the list.
            QCOMPARE(notebook->currentIndex(), nodes.indexOf(formatPages.at(format)));
            verifyShownWhole(notebook->currentWidget());
        }
        AppTest::formatBox(*w)->setCurrentIndex(1);
        w->showEncoderOptions();
        QVERIFY(AppTest::settingsForm(*w)->isVisible());
        // WAV is the third entry of the page list, index 2.
        QCOMPARE(AppTest::control<QStackedWidget>(AppTest::settingsForm(*w), "notebook")->currentIndex(), 2);
        QCOMPARE(AppTest::control<QTreeWidget>(AppTest::settingsForm(*w), "pageList")->currentItem()->text(0),
                 QStringLiteral("WAV"));
        AppTest::settingsForm(*w)->okClick();
        QVERIFY(!AppTest::settingsForm(*w)->isVisible());
        w->settingsbuttonClick();
        QCOMPARE(AppTest::control<QStackedWidget>(AppTest::settingsForm(*w), "notebook")->currentIndex(),
                 2); // the page last shown stays
        QVERIFY(w->close());
        // The old window is destroyed before the next open().
        w.reset();

        // A stored choice of the original audio disables the button from the start.
        writeSettings("[Settings]\ncodec=6\n");
        w = open();
        QCOMPARE(AppTest::formatBox(*w)->currentIndex(), int(Options::Original));
        QVERIFY(!AppTest::control<QPushButton>(w.get(), "encoderOptionsButton")->isEnabled());
    }

    // Each of these boxes writes its field as soon as it is chosen; a stored position outside its
    // list shows the default and is kept until then.
    void newChoicesWriteTheirFields_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("outside"); // stored, outside the list
        QTest::addColumn<int>("shown");   // the position it shows
        QTest::addColumn<int>("chosen");  // the position chosen
        QTest::addColumn<int>("stored");  // what the field holds then

        // The row stores one past the last valid position, entries.size(), and then chooses the
        // last entry. For a list of four entries: outside 4, chosen 3, stored 3.
        const auto add = [](const char *page, const char *name, const QStringList &entries, int shown) {
            const int last = int(entries.size()) - 1;
            QTest::newRow(name) << page << name << entries << int(entries.size()) << shown << last << last;
        };
        add("AAC", "aacsrate", Options::keepSampleRates(), Options::keep);
        add("AAC", "aacmode", Options::keepChannelModes(), Options::keep);
        add("AAC", "aacbitrate", Options::aacBitrates(), Options::defaultAacBitrate);
        add("Opus", "opussrate", Options::opusSampleRates(), Options::keep);
        add("Opus", "opusmode", Options::keepChannelModes(), Options::keep);
        add("Opus", "opusbitrate", Options::opusBitrates(), Options::defaultOpusBitrate);
        add("FLAC", "flacsrate", Options::keepSampleRates(), Options::keep);
        add("FLAC", "flacmode", Options::keepChannelModes(), Options::keep);
        add("FLAC", "flaclevel", Options::flacLevels(), Options::defaultFlacLevel);
        add("Vorbis", "vorbissrate", Options::keepSampleRates(), Options::keep);
        add("Vorbis", "vorbismode", Options::keepChannelModes(), Options::keep);
        add("Vorbis", "vorbisquality", Options::vorbisQualities(), Options::defaultVorbisQuality);
        add("Output", "cover", Options::coverChoices(), int(Options::Cover::Attached));
        // A stored -1 lies below the list; the default shows, and choosing entry 0 stores 0.
        QTest::newRow("cover below its list")
            << "Output"
            << "cover" << Options::coverChoices() << -1 << int(Options::Cover::Attached) << 0 << 0;
        // "Off" first, then V0..V9: the field holds the V number, -1 for off.
        QTest::newRow("mp3vbr") << "MP3"
                                << "mp3vbr" << Options::mp3VbrQualities() << 10 << 0 << 3 << 2;
        // -2 lies outside too; position 10 is V9, which stores 9.
        QTest::newRow("mp3vbr below") << "MP3"
                                      << "mp3vbr" << Options::mp3VbrQualities() << -2 << 0 << 10 << 9;
    }

    void newChoicesWriteTheirFields()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(QStringList, entries);
        QFETCH(int, outside);
        QFETCH(int, shown);
        QFETCH(int, chosen);
        QFETCH(int, stored);
        // A null pointer here means the name is missing from fieldOf's table.
        int config::*field = fieldOf(name);
        QVERIFY(field);
        // For example "[Settings]\naacsrate=N\n", where N is the out-of-range position.
        writeSettings(QStringLiteral("[Settings]\n%1=%2\n").arg(name).arg(outside).toUtf8());
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        w->settingsbuttonClick();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        auto *box = AppTest::control<QComboBox>(s, name.toLatin1().constData());
        QVERIFY(box);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, entries);
        QCOMPARE(box->currentIndex(), shown);
        // Opening the window does not overwrite the out-of-range value; it stays until a choice is
        // made.
        QCOMPARE(AppTest::settings().*field, outside);

        // The box must be on the shown page to take key presses.
        clickPage(s, page);
        QVERIFY(box->isVisible());
        chooseWithKeys(box, chosen);
        QCOMPARE(box->currentIndex(), chosen);
        // Choosing with the keys writes the field at once, before any OK.
        QCOMPARE(AppTest::settings().*field, stored);
        QVERIFY(w->close());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Surrounded by newlines so that only the whole saved line matches.
        QVERIFY(f.readAll().contains(QStringLiteral("\n%1=%2\n").arg(name).arg(stored).toUtf8()));
    }

    void outputPageHoldsTheOutputChoices()
    {
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        w->settingsbuttonClick();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        clickPage(s, QStringLiteral("Output"));
        verifyShownWhole(AppTest::control<QStackedWidget>(s, "notebook")->currentWidget());
        // All three boxes are on the Output page.
        for (const char *name : {"jobs", "existing", "cover"})
            QVERIFY2(AppTest::control<QComboBox>(s, name)->isVisible(), name);
        auto *smartcopy = AppTest::control<QCheckBox>(s, "smartcopy");
        QVERIFY(smartcopy->isVisible());
        QCOMPARE(smartcopy->text(), QStringLiteral("Copy the audio when it already fits"));
        // smartcopy starts checked, and one click clears the field.
        QVERIFY(smartcopy->isChecked());
        smartcopy->click();
        QVERIFY(!AppTest::settings().smartcopy);
        auto *keepfolders = AppTest::control<QCheckBox>(s, "keepfolders");
        // keepfolders starts unchecked, and one click sets the field.
        QVERIFY(keepfolders->isVisible() && !keepfolders->isChecked());
        keepfolders->click();
        QVERIFY(AppTest::settings().keepfolders);
        // The name pattern, and what it makes of a file: an example's until a row is selected.
        auto *pattern = AppTest::control<QLineEdit>(s, "namepattern");
        QCOMPARE(pattern->text(), QStringLiteral("{name}"));
        QCOMPARE(AppTest::control<QLabel>(s, "namePreview")->text(), QStringLiteral("e.g. holiday.mp3"));
        pattern->clear();
        QTest::keyClicks(pattern, QStringLiteral("{artist} - {title} {x}"));
        QCOMPARE(AppTest::settings().namepattern, QStringLiteral("{artist} - {title} {x}"));
        // The preview fills in what it knows and reports the unknown placeholder {x} after the
        // name.
        QCOMPARE(AppTest::control<QLabel>(s, "namePreview")->text(),
                 QStringLiteral("e.g. Holiday {x}.mp3  (unknown: {x})"));
        // The general page keeps only its check boxes.
        clickPage(s, QStringLiteral("General"));
        // The jobs box lives on Output only, while askoverwrite stays on General.
        QVERIFY(!AppTest::control<QComboBox>(s, "jobs")->isVisible());
        QVERIFY(AppTest::control<QCheckBox>(s, "askoverwrite")->isVisible());
    }

    // The Loudness page shows what is stored, a target off its list as an entry of its own, and
    // writes each choice as it is made; target and ceiling are open only to normalising.
    void loudnessPageStoresItsChoice_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("checked");      // the choice shown
        QTest::addColumn<QStringList>("targets");  // the target's entries
        QTest::addColumn<QString>("target");       // the one shown
        QTest::addColumn<QString>("ceiling");      // as shown
        QTest::addColumn<int>("chosen");           // the target then chosen; -1: left alone
        QTest::addColumn<QByteArrayList>("saved"); // lines the settings file then holds

        // The list runs from loudest to quietest target; a stored target that is not in it is
        // inserted in order.
        const QStringList targets{"-14 LUFS", "-16 LUFS", "-18 LUFS", "-23 LUFS"};
        // Off is shown first. The test clicks Tags, then Normalize, chooses position 3 (-23) and
        // presses Down once on the ceiling, so -1.0 becomes -1.1.
        QTest::newRow("defaults") << QByteArray() << "loudnessOff" << targets << "-18 LUFS"
                                  << "-1.0 dBTP" << 3
                                  << QByteArrayList{"loudness=2", "loudnesstarget=-23", "peakceiling=-1.1"};
        // -16.5 is inserted between -16 and -18. With chosen -1 it stays, and the ceiling -2.5
        // goes one step down to -2.6.
        QTest::newRow("off the list")
            << QByteArray("loudness=2\nloudnesstarget=-16.5\npeakceiling=-2.5\n") << "loudnessNormalize"
            << QStringList{"-14 LUFS", "-16 LUFS", "-16.5 LUFS", "-18 LUFS", "-23 LUFS"} << "-16.5 LUFS"
            << "-2.5 dBTP" << -1 << QByteArrayList{"loudness=2", "loudnesstarget=-16.5", "peakceiling=-2.6"};
        // -31 is quieter than every listed target, so it goes at the end; choosing position 0 then
        // stores -14.
        QTest::newRow("tags, quieter than the list")
            << QByteArray("loudness=1\nloudnesstarget=-31\n") << "loudnessTags"
            << (targets + QStringList{"-31 LUFS"}) << "-31 LUFS"
            << "-1.0 dBTP" << 0 << QByteArrayList{"loudness=2", "loudnesstarget=-14", "peakceiling=-1.1"};
    }

    void loudnessPageStoresItsChoice()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, checked);
        QFETCH(QStringList, targets);
        QFETCH(QString, target);
        QFETCH(QString, ceiling);
        QFETCH(int, chosen);
        QFETCH(QByteArrayList, saved);
        writeSettings("[Settings]\n" + stored);
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        w->settingsbuttonClick();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        clickPage(s, QStringLiteral("Loudness"));
        verifyShownWhole(AppTest::control<QStackedWidget>(s, "notebook")->currentWidget());
        auto *targetBox = AppTest::control<QComboBox>(s, "loudnesstarget");
        auto *ceilingBox = AppTest::control<QDoubleSpinBox>(s, "peakceiling");
        // The Loudness page is shown, so its controls can take clicks and keys.
        QVERIFY(targetBox && ceilingBox && targetBox->isVisible());
        for (const char *name : {"loudnessOff", "loudnessTags", "loudnessNormalize"})
            QCOMPARE(AppTest::control<QRadioButton>(s, name)->isChecked(), checked == QLatin1String(name));
        QStringList items;
        for (int i = 0; i < targetBox->count(); ++i)
            items << targetBox->itemText(i);
        QCOMPARE(items, targets);
        QCOMPARE(targetBox->currentText(), target);
        QCOMPARE(ceilingBox->text(), ceiling);
        const bool normalising = checked == QLatin1String("loudnessNormalize");
        // Target and ceiling are enabled only while Normalize is the choice.
        QCOMPARE(targetBox->isEnabled(), normalising);
        QCOMPARE(ceilingBox->isEnabled(), normalising);

        // Clicked as a person would: on the round button.
        const auto click = [&](const char *name) {
            auto *button = AppTest::control<QRadioButton>(s, name);
            // x = 8 lands on the round indicator at the button's left edge.
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        };
        click("loudnessTags");
        // The field follows each click at once.
        QCOMPARE(AppTest::settings().loudness, int(Options::Loudness::Tags));
        QVERIFY(!targetBox->isEnabled() && !ceilingBox->isEnabled());
        click("loudnessNormalize");
        QCOMPARE(AppTest::settings().loudness, int(Options::Loudness::Normalize));
        QVERIFY(targetBox->isEnabled() && ceilingBox->isEnabled());
        if (chosen >= 0)
            chooseWithKeys(targetBox, chosen);
        // One Down step lowers the ceiling by 0.1, e.g. -1.0 to -1.1.
        QTest::keyClick(ceilingBox, Qt::Key_Down);
        QVERIFY(w->close());
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        // Each expected line must appear whole in the saved file.
        for (const QByteArray &line : saved)
            QVERIFY2(file.contains('\n' + line + '\n'), line.constData());
    }

    void vbrDisablesTheBitrate()
    {
        writeSettings("[Settings]\nmp3vbr=4\n");
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        auto *vbr = AppTest::control<QComboBox>(s, "mp3vbr");
        auto *bitrate = AppTest::control<QComboBox>(s, "mp3bitrate");
        // A stored 4 shows as "V4", and while VBR is on the bitrate box is disabled.
        QCOMPARE(vbr->currentText(), QStringLiteral("V4"));
        QVERIFY(!bitrate->isEnabled());
        w->showEncoderOptions();
        QVERIFY(QTest::qWaitForWindowExposed(s));
        QVERIFY(vbr->isVisible());
        // Position 0 is "Off", stored as -1, which enables the bitrate box again.
        chooseWithKeys(vbr, 0);
        QCOMPARE(AppTest::settings().mp3vbr, -1);
        QVERIFY(bitrate->isEnabled());
        // One step down is V0, stored as 0, which disables the bitrate again.
        QTest::keyClick(vbr, Qt::Key_Down);
        QCOMPARE(AppTest::settings().mp3vbr, 0);
        QVERIFY(!bitrate->isEnabled());
        // The bitrate field keeps its default through all this.
        QCOMPARE(AppTest::settings().mp3bitrate, Options::defaultMp3Bitrate);
    }

    void sameFolderSwitchesTheOutputControls()
    {
        // openfolder=1 is stored, but samefolder=1 overrides it, and mp3srate=9 lies outside its
        // list.
        writeSettings("[Settings]\nsamefolder=1\nopenfolder=1\nmp3srate=9\n");
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        // Already at start-up, before the settings window is shown.
        QVERIFY(!s->isVisible());
        QVERIFY(!AppTest::outputFolder(*w)->isEnabled());
        QVERIFY(!AppTest::browseButton(*w)->isEnabled());
        QVERIFY(!AppTest::openFolderButton(*w)->isEnabled());
        QVERIFY(!AppTest::control<QCheckBox>(s, "openfolder")->isChecked());
        QVERIFY(!AppTest::control<QCheckBox>(s, "openfolder")->isEnabled());
        // Loading with samefolder on clears the openfolder field too, not only its check box.
        QVERIFY(!AppTest::settings().openfolder);
        // A stored position outside its list selects nothing and is kept.
        QCOMPARE(AppTest::control<QComboBox>(s, "mp3srate")->currentIndex(), -1);
        QCOMPARE(AppTest::settings().mp3srate, 9);

        AppTest::control<QCheckBox>(s, "samefolder")->click();
        QVERIFY(!AppTest::settings().samefolder);
        QVERIFY(AppTest::outputFolder(*w)->isEnabled() && AppTest::browseButton(*w)->isEnabled() &&
                AppTest::openFolderButton(*w)->isEnabled());
        QVERIFY(AppTest::control<QCheckBox>(s, "openfolder")->isEnabled());
        // Unchecking samefolder enables openfolder but does not restore its earlier value.
        QVERIFY(!AppTest::control<QCheckBox>(s, "openfolder")->isChecked());
        AppTest::control<QCheckBox>(s, "openfolder")->click();
        QVERIFY(AppTest::settings().openfolder);
        AppTest::control<QCheckBox>(s, "samefolder")->click();
        QVERIFY(AppTest::settings().samefolder);
        // Turning samefolder back on clears openfolder again.
        QVERIFY(!AppTest::settings().openfolder);
        QVERIFY(!AppTest::control<QCheckBox>(s, "openfolder")->isChecked());
        QVERIFY(!AppTest::outputFolder(*w)->isEnabled());
    }

    // Qt names a filter's patterns itself: a caption naming them too would show them twice.
    void filtersShowEachPatternOnce_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected"); // one entry of the result
        // Each row gives the filter in "caption|patterns" pairs joined by '|'.
        QTest::newRow("add files") << ListTexts::addFilesFilter() << "DivX Files (*.div *.divx)";
        QTest::newRow("save as") << Options::saveFilters().join(QLatin1Char('|')) << "MP3 files (*.mp3)";
    }
    void filtersShowEachPatternOnce()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        const QStringList entries = Dialogs::qtNameFilters(filter);
        // 2n-1 separators for n pairs give n entries; e.g. "A|*.a|B|*.b" has 3 separators, and
        // 3/2+1 = 2.
        QCOMPARE(entries.size(), filter.count(QLatin1Char('|')) / 2 + 1);
        QVERIFY2(entries.contains(expected), qPrintable(entries.join(QLatin1Char('\n'))));
        QCOMPARE(entries.constLast(), QStringLiteral("All files (*)"));
        // Matches "*" alone or "*" with one extension, e.g. "*.mp3".
        static const QRegularExpression pattern(QStringLiteral("\\*(\\.\\w+)?"));
        for (const QString &entry : entries) {
            QStringList seen;
            for (const QRegularExpressionMatch &m : pattern.globalMatch(entry))
                seen << m.captured();
            QVERIFY2(!seen.isEmpty(), qPrintable(entry));
            // No pattern repeats within an entry, and each entry has a single parenthesised list.
            QCOMPARE(QSet<QString>(seen.cbegin(), seen.cend()).size(), seen.size());
            QCOMPARE(entry.count(QLatin1Char('(')), 1);
        }
    }

    // In a dark theme the links, the product name and the list's grid take the palette's colours.
    void coloursFollowThePalette()
    {
        const QPalette before = QApplication::palette();
        // Fusion draws with the palette's colours, so the dark palette shows in the pixels grabbed
        // below.
        QApplication::setStyle(QStringLiteral("Fusion"));
        const QPalette dark = darkPalette();
        QApplication::setPalette(dark);
        // Restores the application palette on every exit; the style stays Fusion.
        const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        QLabel *product = nullptr;
        // The last label whose text is the product name.
        for (QLabel *l : s->findChildren<QLabel *>()) {
            if (l->text() == QLatin1String("Tolvane"))
                product = l;
        }
        QVERIFY(product);
        const QList<QLabel *> links{AppTest::control<QLabel>(w.get(), "moreFormatsLink"),
                                    AppTest::control<QLabel>(s, "siteLink"),
                                    AppTest::control<QLabel>(s, "supportMailLink")};
        for (QLabel *l : links) {
            // Neither a style sheet nor an inline colour, so only the palette can colour the
            // links.
            QVERIFY(l->styleSheet().isEmpty());
            QVERIFY2(!l->text().contains(QLatin1String("color")), qPrintable(l->text()));
            QVERIFY2(pixelsNear(l, dark.color(QPalette::Link)) > 10, qPrintable(l->objectName()));
            // No pixel near pure blue, which is what a fixed link colour would give on a dark
            // background.
            QCOMPARE(pixelsNear(l, QColor(0, 0, 0xff)), 0);
        }
        QVERIFY(product->styleSheet().isEmpty());
        QVERIFY(pixelsNear(product, dark.color(QPalette::WindowText)) > 10);
        // No navy pixels either; the product name is drawn in the palette's window text colour.
        QCOMPARE(pixelsNear(product, QColor(0, 0, 0x80)), 0);
        // One size: the product name is bold in the window's size, and so is every window.
        QCOMPARE(product->font().pointSizeF(), w->font().pointSizeF());
        QVERIFY(product->font().bold());
        QCOMPARE(s->font().pointSizeF(), w->font().pointSizeF());
        QCOMPARE(QApplication::font().pointSizeF(), w->font().pointSizeF());

        // The grid between the rows is a shade of the dark list, not the light grey of a white one.
        QTemporaryDir media;
        const QString clip = media.filePath(QStringLiteral("clip.mkv"));
        QVERIFY(TestMedia::make(clip, {1.0, false, true, {}}));
        w->addfile(clip);
        TFileList *files = AppTest::files(*w);
        const QRect cell = files->visualRect(files->model()->index(0, 0));
        const QImage list = files->viewport()->grab().toImage();
        // The pixel on a row's bottom edge, at the centre of the first cell, is where the grid
        // line is drawn.
        const QColor grid = list.pixelColor(cell.center().x(), cell.bottom());
        QVERIFY2(grid.lightness() < 128, qPrintable(grid.name()));
        // Darker than mid-grey, yet distinct from the list's base colour.
        QVERIFY(grid != dark.color(QPalette::Base));
    }

    // The long caption beside the Recurse box is clicked as the box's own text would be.
    void recurseCaptionTogglesItsBox()
    {
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        // Shown and centred, so the layout has given the caption its real width.
        s->showCentred();
        s->selectPage(0);
        auto *caption = AppTest::control<QLabel>(s, "recurseLabel");
        auto *box = AppTest::control<QCheckBox>(s, "recurse");
        QCOMPARE(
            caption->text(),
            QStringLiteral("Recurse SubFolders. Converter will look into all subfolders for audio files."));
        const bool was = box->isChecked();
        // A click on the caption toggles the box and writes the field at once.
        QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
        QCOMPARE(box->isChecked(), !was);
        QCOMPARE(AppTest::settings().recurse, !was);
        QTest::mouseClick(caption, Qt::LeftButton, {}, caption->rect().center());
        QCOMPARE(box->isChecked(), was);
        // Both its lines show whole.
        QVERIFY(caption->height() >= caption->heightForWidth(caption->width()));
    }

    // With TOLVANE_SCREENSHOT set to a folder, saves pictures of the windows there to look at.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("TOLVANE_SCREENSHOT");
        // The test runs only when the screenshot folder variable is set, and is skipped otherwise.
        if (dir.isEmpty())
            QSKIP("TOLVANE_SCREENSHOT not set");
        // TOLVANE_DARK=1: as a dark desktop theme shows them.
        if (qEnvironmentVariableIntValue("TOLVANE_DARK") == 1) {
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(darkPalette());
        }
        // The longest entries, to see them whole.
        writeSettings("[Settings]\ncover=2\ntrack=1\ntracklangs=deu, eng\nchapters=1\n");
        DialogRecorder dialogs;
        auto w = open();
        // A film of three languages, selected: the name preview and the Audio track menu show it.
        QTemporaryDir media;
        const QString film = media.filePath(QStringLiteral("Film night.mkv"));
        // Four streams are mapped from the inputs. The second audio stream becomes 6-channel AC-3,
        // and the audio streams are tagged eng, deu (with a commentary title) and fra.
        QVERIFY(TestMedia::make(film, {2.0,
                                       true,
                                       true,
                                       {"-f",
                                        "lavfi",
                                        "-i",
                                        "sine=d=2",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "sine=d=2",
                                        "-map",
                                        "0",
                                        "-map",
                                        "1",
                                        "-map",
                                        "2",
                                        "-map",
                                        "3",
                                        "-c:a:1",
                                        "ac3",
                                        "-ac:a:1",
                                        "6",
                                        "-metadata:s:a:0",
                                        "language=eng",
                                        "-metadata:s:a:1",
                                        "language=deu",
                                        "-metadata:s:a:1",
                                        "title=Director's commentary",
                                        "-metadata:s:a:2",
                                        "language=fra"}}));
        w->addfile(film);
        // For the picture only: rows as a batch shows them, running and ended.
        const std::pair<const char *, int> shown[] = {
            {"Processing...", 42}, {"Done!", -1}, {"Failed", -1}, {"Stopped", -1}, {"Skipped", -1}};
        // The queue is only exposed const; statuses are written directly, so the rows look as a
        // batch would leave them without running one.
        auto &queue = const_cast<ConversionQueue &>(w->queue());
        for (const auto &[status, percent] : shown) {
            const QString name = media.filePath(QStringLiteral("%1.mkv").arg(QLatin1String(status)));
            QVERIFY(AppTest::copyFile(film, name));
            w->addfile(name);
            // The row just added is the last in the queue, and its id is used to set its status.
            queue.setStatus(queue.at(queue.size() - 1).id, QLatin1String(status));
            if (percent >= 0)
                w->listModel()->setPercent(queue.at(queue.size() - 1).id, percent);
        }
        // Lets queued events run, so the rows are laid out before the selection.
        QTest::qWait(0);
        AppTest::selectRow(AppTest::files(*w), 0);
        w->settingsbuttonClick();
        QVERIFY(QTest::qWaitForWindowExposed(AppTest::settingsForm(*w)));
        // With ImageMagick at hand, the whole screen too: the window's frame and where it stands.
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        const int pages =
            AppTest::control<QTreeWidget>(AppTest::settingsForm(*w), "pageList")->topLevelItemCount();
        for (int page = 0; page < pages; ++page) {
            AppTest::settingsForm(*w)->selectPage(page);
            QVERIFY(
                AppTest::settingsForm(*w)->grab().save(dir + QStringLiteral("/settings-%1.png").arg(page)));
            // Full-screen captures only with ImageMagick's import on an X11 platform.
            if (!import.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
                QTest::qWait(200); // the X server has drawn the page
                QCOMPARE(
                    QProcess::execute(import, {QStringLiteral("-window"), QStringLiteral("root"),
                                               dir + QStringLiteral("/screen-settings-%1.png").arg(page)}),
                    0);
            }
        }
        AppTest::toolsMenu(*w)->popup(w->mapToGlobal(QPoint(150, 20)));
        QTRY_VERIFY(AppTest::toolsMenu(*w)->isVisible());
        QVERIFY(AppTest::toolsMenu(*w)->grab().save(dir + QStringLiteral("/tools-menu.png")));
        AppTest::toolsMenu(*w)->hide();
        AppTest::settingsForm(*w)->hide();
        // Builds the list menu, so its Audio track submenu can be found and shown.
        w->popupListMenu(w->mapToGlobal(QPoint(120, 160)));
        QMenu *tracks = AppTest::listMenu(*w)->findChild<QMenu *>(QStringLiteral("trackMenu"));
        QVERIFY(tracks && tracks->isEnabled());
        tracks->popup(w->mapToGlobal(QPoint(300, 200)));
        QTRY_VERIFY(tracks->isVisible());
        QTest::qWait(200);
        QVERIFY(tracks->grab().save(dir + QStringLiteral("/track-menu.png")));
        if (!import.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"))
            QCOMPARE(QProcess::execute(import, {QStringLiteral("-window"), QStringLiteral("root"),
                                                dir + QStringLiteral("/screen-track-menu.png")}),
                     0);
        tracks->hide();
        AppTest::listMenu(*w)->hide();
        // The format list, open.
        AppTest::formatBox(*w)->showPopup();
        QTRY_VERIFY(AppTest::formatBox(*w)->view()->isVisible());
        QTest::qWait(200);
        QVERIFY(w->grab().save(dir + QStringLiteral("/mainwindow.png")));
        QVERIFY(
            AppTest::formatBox(*w)->view()->window()->grab().save(dir + QStringLiteral("/format-list.png")));
        if (!import.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb"))
            QCOMPARE(QProcess::execute(import, {QStringLiteral("-window"), QStringLiteral("root"),
                                                dir + QStringLiteral("/screen-format-list.png")}),
                     0);
        AppTest::formatBox(*w)->hidePopup();

        // File Properties of the film, then the film failing, its tooltip and its log.
        const auto screen = [&](const QString &name) {
            if (!import.isEmpty() && QGuiApplication::platformName() == QLatin1String("xcb")) {
                QTest::qWait(300);
                QCOMPARE(QProcess::execute(import, {QStringLiteral("-window"), QStringLiteral("root"),
                                                    dir + QStringLiteral("/screen-%1.png").arg(name)}),
                         0);
            }
        };
        AppTest::selectRow(AppTest::files(*w), 0);
        w->showFileProperties();
        QVERIFY(QTest::qWaitForWindowExposed(w->fileProperties()));
        QVERIFY(w->fileProperties()->grab().save(dir + QStringLiteral("/file-properties.png")));
        screen(QStringLiteral("file-properties"));
        w->fileProperties()->close();
        QTemporaryDir bin;
        const QString fake = bin.filePath(QStringLiteral("failing-encoder"));
        QFile script(fake);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script reports an input error on standard error and exits 1, so the batch fails and
        // the log has content to show.
        script.write(
            "#!/bin/sh\necho 'ffmpeg version 5.1' >&2\necho \"$1: Invalid data found when processing "
            "input\" >&2\nexit 1\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        Environment::setEncoderPathForTesting(fake);
        AppTest::settings().output = media.path();
        QVERIFY(AppTest::runBatch(w.get()));
        // Reset right after the batch, so the rest of the run uses the normal encoder path.
        Environment::setEncoderPathForTesting(QString());
        QVERIFY(w->grab().save(dir + QStringLiteral("/after-batch.png")));
        screen(QStringLiteral("after-batch"));
        w->showLog();
        QVERIFY(QTest::qWaitForWindowExposed(w->logWindow()));
        QVERIFY(w->logWindow()->grab().save(dir + QStringLiteral("/log-window.png")));
        screen(QStringLiteral("log-window"));
        w->logWindow()->close();
    }

    void aboutPageAndLinks()
    {
        DialogRecorder dialogs;
        auto w = open();
        Tsettingsform *s = AppTest::settingsForm(*w);
        QCOMPARE(s->windowTitle(), QStringLiteral("Settings"));
        // Grown only where a laid-out page needs it.
        QVERIFY(s->width() >= 482 && s->height() >= 307);
        QCOMPARE(AppTest::control<QLabel>(s, "versionLabel")->text(), QStringLiteral("Version 1.8.0.0"));
        QStringList nodes;
        for (int i = 0; i < AppTest::control<QTreeWidget>(s, "pageList")->topLevelItemCount(); ++i)
            nodes << AppTest::control<QTreeWidget>(s, "pageList")->topLevelItem(i)->text(0);
        QCOMPARE(nodes.constLast(), QStringLiteral("About"));
        s->openSite();
        s->writeToSupport();
        // Each link goes through the launcher seam: the site first, then a mailto address.
        QCOMPARE(dialogs.launches.size(), 2);
        QVERIFY(dialogs.launches.at(0).target.endsWith(QStringLiteral("?ref=quorrel")));
        QVERIFY(dialogs.launches.at(1).target.startsWith(QStringLiteral("mailto:")));
        w->openMoreFormats();
        // The more-formats link opens the same address as the site link.
        QCOMPARE(dialogs.launches.at(2).target, dialogs.launches.at(0).target);
    }

    // What a person reads follows the desktop's language; what a script or the next start reads does not.
    void germanWindowLeavesWhatScriptsReadInEnglish()
    {
        // install returns the name of the locale it installed.
        QCOMPARE(Translations::install(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("de_DE"));
        // Goes back to the C locale at every exit, so later tests see English.
        const auto english = qScopeGuard([] { Translations::install(QLocale::c()); });
        DialogRecorder dialogs;
        QTemporaryDir work;
        const QString source = work.filePath(QStringLiteral("clip.mkv"));
        QVERIFY(TestMedia::make(source));
        QFile::remove(settingsFile());
        {
            auto w = AppTest::openForBatch({source}, work.path());
            QCOMPARE(w->menuBar()->actions().constFirst()->text(), QStringLiteral("&Datei"));
            QVERIFY(actionFor(*w, QStringLiteral("Konvertieren")));
            QHash<QString, QString> tips; // of the tool buttons, by caption
            for (const QToolButton *b : w->findChildren<QToolButton *>())
                tips.insert(b->text(), b->toolTip());
            // Tooltips are keyed by button caption; the shortcut name is translated too.
            QCOMPARE(tips.value(QStringLiteral("Datei")), QStringLiteral("Datei hinzufügen (Strg+A)"));
            QVERIFY(tips.contains(QStringLiteral("Konvertieren")));
            QCOMPARE(AppTest::statuses(AppTest::files(*w)), QStringList{QStringLiteral("Bereit")});
            QVERIFY(AppTest::runBatch(w.get()));
            // Statuses show in German in the window.
            QCOMPARE(AppTest::statuses(AppTest::files(*w)), QStringList{QStringLiteral("Fertig!")});
            QVERIFY(w->statusBar()->currentMessage().startsWith(
                QStringLiteral("1 konvertiert, 0 fehlgeschlagen")));
            // Qt's own buttons speak it too.
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
            QVERIFY(w->close());
        }
        // Keys and values as ever: numbers and paths, no caption of a choice.
        QFile settings(settingsFile());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        const QStringList stored =
            QString::fromUtf8(settings.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Each line is either the section header or a lowercase key with printable ASCII, so
        // translated captions such as those with 'ü' cannot appear.
        static const QRegularExpression entry(QStringLiteral("^(\\[Settings\\]|[a-z0-9]+=[ -~]*)$"));
        QVERIFY(stored.size() > 20);
        for (const QString &l : stored)
            QVERIFY2(entry.match(l).hasMatch(), qPrintable(l));
        // The format is stored as its number, not as the German name of the format.
        QVERIFY(stored.contains(QStringLiteral("codec=0")));

        // The real program's result line, as ever.
        const QString home = work.filePath(QStringLiteral("config"));
        QVERIFY(QDir().mkpath(home + QStringLiteral("/Morvexa")));
        QFile beside(home + QStringLiteral("/Morvexa/quorrel.conf"));
        // With samefolder=1 the output is written beside the source, as work/clip.wav.
        QVERIFY(beside.open(QIODevice::WriteOnly) && beside.write("[Settings]\nsamefolder=1\n") > 0);
        beside.close();
        QProcess p;
        QProcessEnvironment env = AppTest::headlessEnvironment(home);
        // With LC_ALL and LANGUAGE removed, LANG makes the environment German.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("de_DE.UTF-8"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TOLVANE_EXECUTABLE),
                {QStringLiteral("/AUTOMATE"), QStringLiteral("--format=wav"), source});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        // Under a German locale the result line keeps the English status and tab separators,
        // exactly one line ending in a newline.
        QCOMPARE(p.readAllStandardOutput(), "Done!\t" + source.toUtf8() + '\t' +
                                                work.filePath(QStringLiteral("clip.wav")).toUtf8() + '\n');
    }

    // The language as gettext reads it: LANGUAGE first, unless the locale is "C".
    void helpSpeaksTheTerminalsLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("German") << "de_DE.UTF-8"
                                << "" << QByteArray("Aufruf: tolvane");
        // LANGUAGE "de:en" overrides an English LANG.
        QTest::newRow("LANGUAGE") << "en_US.UTF-8"
                                  << "de:en" << QByteArray("Aufruf: tolvane");
        // Under the C locale, LANGUAGE=de is ignored.
        QTest::newRow("C") << "C"
                           << "de" << QByteArray("Usage: tolvane");
        // A locale with no translation falls back to English.
        QTest::newRow("no translation") << "xx_YY.UTF-8"
                                        << "" << QByteArray("Usage: tolvane");
    }

    void helpSpeaksTheTerminalsLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, language);
        QFETCH(QByteArray, start);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // These are removed so that LANG and LANGUAGE alone decide.
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), lang);
        // Set even when empty; an empty LANGUAGE does not take part.
        env.insert(QStringLiteral("LANGUAGE"), language);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TOLVANE_EXECUTABLE), {QStringLiteral("--help")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardOutput().startsWith(start));
    }

    // Anything but a whole translation for the language leaves the program's English.
    void noUsableTranslationLeavesEnglish_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("file"); // tolvane_de.qm in a folder of its own; empty: none there
        // The real German translation, used whole or in parts by the rows below.
        QFile real(Translations::builtInFolder() + QStringLiteral("/tolvane_de.qm"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray whole = real.readAll();
        const QLocale german(QLocale::German, QLocale::Germany);
        // A null array means no file is written; the empty-but-not-null one in the next row writes
        // a zero-byte file.
        QTest::newRow("missing") << german << QByteArray();
        QTest::newRow("empty") << german << QByteArray("");
        QTest::newRow("garbage") << german << QByteArray(4096, '\x5a');
        // Half of the real file.
        QTest::newRow("cut short") << german << whole.left(whole.size() / 2);
        // The file's first 16 bytes, then filler.
        QTest::newRow("its start, then garbage") << german << whole.left(16) + QByteArray(4096, '\x7f');
        QTest::newRow("C") << QLocale::c() << whole;
        // The German file is present, but the locale asks for another language.
        QTest::newRow("no such language") << QLocale(QLocale::Swahili, QLocale::Kenya) << whole;
    }

    void noUsableTranslationLeavesEnglish()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, file);
        QTemporaryDir folder;
        // isNull, not isEmpty: the "empty" row must still write a file.
        if (!file.isNull()) {
            QFile qm(folder.filePath(QStringLiteral("tolvane_de.qm")));
            QVERIFY(qm.open(QIODevice::WriteOnly));
            qm.write(file);
        }
        // An empty result means no translation was installed.
        QCOMPARE(Translations::install(locale, folder.path()), QString());
        const auto english = qScopeGuard([] { Translations::install(QLocale::c()); });
        DialogRecorder dialogs;
        auto w = open();
        QCOMPARE(w->menuBar()->actions().constFirst()->text(), QStringLiteral("&File"));
        // Qt's own strings stay English too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
};

// QTEST_MAIN builds a QApplication, needed for the windows, and calls initMain first.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
