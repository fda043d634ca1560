// What keeping the window's list costs: the main thread's time per change of a row with the list kept
// against the same changes without, and the time and memory of restoring a kept list.
//   bench_queue changes ROWS STATE   prints "added_ms ... kept_us_per_change ... plain_us_per_change ..."
//   bench_queue restore STATE        prints "rows ... restore_ms ... peak_kib ... before_kib ..."
#include "procstatus.h"

#include "batch/conversionqueue.h"
#include "batch/queuekeeper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

std::vector<QueueItem> rows(int count)
{
    std::vector<QueueItem> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QueueItem item;
        item.source = item.canonical =
            QStringLiteral("/srv/videos/season %1/episode %2.mkv").arg(i / 100).arg(i);
        item.format = QStringLiteral("AVC/AAC");
        item.durationMs = 1500000 + i;
        item.probed = item.hasAudio = true;
        item.status = QStringLiteral("Ready");
        item.sourceSize = 700000000 + i;
        item.sourceModified = 1700000000000000000LL + i;
        items.push_back(std::move(item));
    }
    return items;
}

// A batch's changes of each row: started, a few percents, done with its output.
double changesMicros(ConversionQueue &queue, int count)
{
    QElapsedTimer clock;
    clock.start();
    qint64 changes = 0;
    for (int i = 0; i < count; ++i) {
        const int id = queue.at(i).id;
        queue.setStatus(id, QStringLiteral("Processing..."));
        for (int percent = 25; percent < 100; percent += 25)
            queue.setStatus(id, QStringLiteral("Processing... %1%").arg(percent));
        queue.setOutput(id, QStringLiteral("/home/a/Music/episode %1.mp3").arg(i));
        queue.setStatus(id, QStringLiteral("Done!"));
        changes += 6;
    }
    return double(clock.nsecsElapsed()) / 1000.0 / double(changes);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.value(1) == QLatin1String("changes") && args.size() == 4) {
        const int count = args.at(2).toInt();
        double plain = 0;
        {
            ConversionQueue queue;
            queue.restore(rows(count));
            plain = changesMicros(queue, qMin(count, 2000));
        }
        ConversionQueue queue;
        QueueKeeper keeper(queue, args.at(3));
        keeper.open();
        QElapsedTimer clock;
        clock.start();
        queue.restore(rows(count));
        const qint64 addedMs = clock.elapsed();
        const double kept = changesMicros(queue, qMin(count, 2000));
        keeper.close(true);
        out << "added_ms " << addedMs << " kept_us_per_change " << kept << " plain_us_per_change " << plain
            << '\n';
        return 0;
    }
    if (args.value(1) == QLatin1String("restore") && args.size() == 3) {
        const qint64 before = statusKib("VmHWM:");
        ConversionQueue queue;
        QueueKeeper keeper(queue, args.at(2));
        QElapsedTimer clock;
        clock.start();
        keeper.open();
        const qint64 ms = clock.elapsed();
        out << "rows " << queue.size() << " restore_ms " << ms << " peak_kib " << statusKib("VmHWM:")
            << " before_kib " << before << '\n';
        return 0;
    }
    return 2;
}
