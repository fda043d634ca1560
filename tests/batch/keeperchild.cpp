// A program that keeps its conversion list as the window does, for tests to kill at any moment:
//   keeperchild STATE OUTPUT [--convert] [--no-probe] FILES...
// Without --convert the files come in one a millisecond. Prints "restored N" (and "told ..." when
// something is said), then "added N" as rows come in, "started ID" and "finished STATUS" as it
// converts; "failed ..." when the list can no longer be kept.
#include "batch/batchengine.h"
#include "batch/conversionqueue.h"
#include "batch/queuekeeper.h"
#include "settings/config.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return 2;
    const QString state = args.takeFirst();
    config settings;
    settings.output = args.takeFirst();
    settings.askoverwrite = false;
    const bool convert = args.removeAll(QStringLiteral("--convert")) > 0;
    const bool probe = args.removeAll(QStringLiteral("--no-probe")) == 0;

    QTextStream out(stdout);
    const auto say = [&out](const QString &line) {
        out << line << '\n';
        out.flush();
    };
    ConversionQueue queue;
    queue.setProbing(probe);
    QueueKeeper keeper(queue, state);
    QObject::connect(&keeper, &QueueKeeper::failed,
                     [&](const QString &text) { say(QStringLiteral("failed ") + text); });
    const QString told = keeper.open();
    if (!told.isEmpty())
        say(QStringLiteral("told ") + told);
    say(QStringLiteral("restored %1").arg(keeper.restoredCount()));
    QObject::connect(&queue, &ConversionQueue::itemAdded,
                     [&](int index) { say(QStringLiteral("added %1").arg(index + 1)); });
    if (!convert) {
        // A file each millisecond: long enough to be killed half way.
        QTimer adding;
        qsizetype next = 0;
        QObject::connect(&adding, &QTimer::timeout, [&] {
            if (next < args.size())
                queue.addFile(args.at(next++));
        });
        adding.start(1);
        return app.exec();
    }
    for (const QString &file : args)
        queue.addFile(file);
    BatchEngine engine(queue, settings);
    QObject::connect(&engine, &BatchEngine::itemStarted,
                     [&](int id) { say(QStringLiteral("started %1").arg(id)); });
    QObject::connect(&engine, &BatchEngine::itemFinished,
                     [&](const ItemResult &r) { say(QStringLiteral("finished ") + r.status); });
    QObject::connect(&engine, &BatchEngine::finished, &app, &QCoreApplication::quit);
    engine.start();
    return app.exec();
}
