// Measures the conversion list of the real main window with many rows: the folder scan, how soon the
// rows are listed and drawn after it, the peak memory, and the longest time the window could not
// answer during each command a person gives a big list. Prints "key value" lines for bench/list.sh.
#include "app/application.h"
#include "app/filelist.h"
#include "app/mainform.h"
#include "batch/conversionqueue.h"

#include "platform/environment.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include "procstatus.h"

namespace {

// The longest pass of the event loop while something runs: a zero timer turns once per pass.
class StallWatch
{
public:
    StallWatch()
    {
        m_ticker.setInterval(0);
        QObject::connect(&m_ticker, &QTimer::timeout, &m_ticker, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_last = 0;
        m_clock.start();
        m_ticker.start();
    }
    double stopMs()
    {
        m_ticker.stop();
        return qMax(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6;
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// A command given at once, then the window drawn again: how long it could not answer.
double commandMs(QWidget *view, const std::function<void()> &command)
{
    QElapsedTimer t;
    t.start();
    command();
    QCoreApplication::processEvents();
    view->repaint();
    return t.nsecsElapsed() / 1e6;
}

// As a dark desktop theme shows the window.
void useDarkPalette()
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette p(QColor(0x35, 0x35, 0x35));
    p.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    for (const auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        p.setColor(role, QColor(0xee, 0xee, 0xee));
    p.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(p);
}

} // namespace

int main(int argc, char **argv)
{
    Environment::selectPlatform();
    TolvaneApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // --no-probe: the list's own share, without the probe's.
    const bool probing = args.removeAll(QStringLiteral("--no-probe")) == 0;
    // --command-line: the folder is named on the command line instead of added with Add Folder.
    const bool commandLine = args.removeAll(QStringLiteral("--command-line")) > 0;
    // --stop: Stop is pressed as soon as the scan has started; prints how soon it ends.
    const bool stopAtOnce = args.removeAll(QStringLiteral("--stop")) > 0;
    // --show [--dark]: no measures; the list is made, a batch started, and the window left open to be
    // looked at until the program is ended.
    const bool showOnly = args.removeAll(QStringLiteral("--show")) > 0;
    // --drop FOLDER: that folder's files are dropped onto the window while the batch runs.
    QStringList dropped;
    if (const qsizetype at = args.indexOf(QStringLiteral("--drop")); at >= 0 && at + 1 < args.size()) {
        QDirIterator files(args.at(at + 1), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            dropped << files.next();
        args.remove(at, 2);
    }
    if (args.removeAll(QStringLiteral("--dark")) > 0)
        useDarkPalette();
    QTextStream out(stdout);
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: bench_list [--no-probe] [--command-line] [--stop] [--show [--dark]] "
                               "FOLDER OUTPUT_FOLDER\n";
        return 2;
    }
    config settings;
    settings.recurse = true;
    settings.output = args.at(1);
    settings.askoverwrite = false;
    // Two files at once, so more than one progress cell is drawn.
    if (showOnly)
        settings.jobs = 2;
    StallWatch watch;
    QElapsedTimer scan;
    Tmainform window(settings, {});
    window.resize(900, 600);
    window.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    auto *view = window.findChild<TFileList *>(QStringLiteral("files"));
    auto &queue = const_cast<ConversionQueue &>(window.queue());
    queue.setProbing(probing);
    const qint64 windowKib = statusKib("VmRSS:");

    watch.start();
    scan.start();
    // Names handed over by a later start are taken as the command line's.
    if (commandLine) {
        window.takeHandedFiles({args.at(0)});
    } else {
        window.queueFolder(args.at(0));
        window.processfolder();
    }
    if (showOnly) {
        while (window.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window.Convert();
        return app.exec();
    }
    if (stopAtOnce) {
        QCoreApplication::processEvents();
        QElapsedTimer stopping;
        stopping.start();
        window.Cancel();
        while (window.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        out << "stop_ms " << stopping.nsecsElapsed() / 1e6 << '\n'
            << "rows " << view->model()->rowCount() << '\n'
            << "stop_stall_ms " << watch.stopMs() << '\n';
        out.flush();
        std::_Exit(0);
    }
    while (window.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double scanMs = scan.nsecsElapsed() / 1e6;
    const double addStall = watch.stopMs();
    // From the end of probing to every row listed in a window drawn and ready for the next key.
    const double listedMs = commandMs(view, [] {});
    const int rows = view->model()->rowCount();
    const qint64 listedKib = statusKib("VmHWM:");
    // The probe programs still wait for files: what they hold is Tolvane's too.
    const ChildrenFigures probes = childrenFigures();

    const double scrollMs = commandMs(view, [view] { view->scrollToBottom(); });
    view->setFocus();
    const double moveMs = commandMs(view, [view] {
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_End);
    });
    const double selectAllMs =
        commandMs(view, [view] { QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier); });
    // Without probes the list is cheap to make again: there all rows go with Select All + Delete.
    const double deleteAllMs =
        probing ? -1 : commandMs(view, [view] { QTest::keyClick(view, Qt::Key_Delete); });

    // A batch over the big list: its start sets every row back to Ready, then progress comes in.
    watch.start();
    window.Convert();
    QElapsedTimer batch;
    batch.start();
    double dragMs = 0;
    double dropMs = 0;
    while (batch.elapsed() < 4000 && window.engine().isRunning()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Rows dragged from one end of the list to the other while files convert.
        if (batch.elapsed() > 1000 && dragMs == 0 && queue.size() > 1)
            dragMs = commandMs(view, [&queue] {
                queue.move(queue.size() - 1, 0);
                queue.move(1, queue.size() - 1);
            });
        // Until the dropped files are all listed; the window answers meanwhile (the stall above).
        if (batch.elapsed() > 2000 && dropMs == 0 && !dropped.isEmpty())
            dropMs = commandMs(view, [&window, &dropped] { window.dropNames(dropped); });
    }
    window.Cancel();
    while (window.engine().isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double batchStall = watch.stopMs();
    const int rowsAfterDrop = view->model()->rowCount();
    const int done = window.engine().doneCount();

    const double removeMs = commandMs(view, [&window] { window.Clear(); });

    out << "rows " << rows << '\n'
        << "scan_ms " << scanMs << '\n'
        << "add_stall_ms " << addStall << '\n'
        << "listed_ms " << listedMs << '\n'
        << "scroll_end_ms " << scrollMs << '\n'
        << "move_selection_ms " << moveMs << '\n'
        << "select_all_ms " << selectAllMs << '\n'
        << "batch_stall_ms " << batchStall << '\n'
        << "batch_done " << done << '\n'
        << "remove_all_ms " << removeMs << '\n'
        << "delete_all_ms " << deleteAllMs << '\n'
        << "drag_in_batch_ms " << dragMs << '\n'
        << "dropped " << dropped.size() << '\n'
        << "drop_in_batch_ms " << dropMs << '\n'
        << "rows_after_drop " << rowsAfterDrop << '\n'
        << "probe_programs " << probes.count << '\n'
        << "probe_vmhwm_kib " << probes.vmhwmKib << '\n'
        << "probe_private_kib " << probes.privateKib << '\n'
        << "window_rss_kib " << windowKib << '\n'
        << "listed_vmhwm_kib " << listedKib << '\n'
        << "vmhwm_kib " << statusKib("VmHWM:") << '\n';
    out.flush();
    std::fflush(stdout);
    // Leave without closing the window: closing would save the settings of this throwaway run.
    std::_Exit(rows > 0 ? 0 : 1);
}
