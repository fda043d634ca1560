// The desktop is told when a batch ends while the window is not active, and its task bar follows the
// batch: a notification service and a dock of the test's own on the session bus that dbus-run-session
// starts for it.
#include "apptest.h"
#include "dialogrecorder.h"
#include "testfiles.h"
#include "testmedia.h"

#include "platform/taskbarprogress.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList calls; // "app: summary: body"

public Q_SLOTS:
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &, const QVariantMap &hints, int)
    {
        calls << QStringLiteral("%1: %2: %3 (%4)")
                     .arg(app, summary, body, hints.value(QStringLiteral("desktop-entry")).toString());
        return uint(calls.size());
    }
};

// A dock: the launcher entry's signals as it receives them, on a connection and a thread of its own, so
// that their times are not those of the window's event loop.
class Dock : public QObject, protected QDBusContext
{
    Q_OBJECT
public:
    struct Update
    {
        qint64 atMsecs;
        QString path;
        QString uri;
        QVariantMap properties;
    };

    QList<Update> updates() const
    {
        const QMutexLocker lock(&m_lock);
        return m_updates;
    }
    // The last update's properties, or none.
    QVariantMap last() const
    {
        const QMutexLocker lock(&m_lock);
        return m_updates.isEmpty() ? QVariantMap() : m_updates.constLast().properties;
    }
    void clear()
    {
        const QMutexLocker lock(&m_lock);
        m_updates.clear();
    }

public Q_SLOTS:
    void update(const QString &uri, const QVariantMap &properties)
    {
        const QMutexLocker lock(&m_lock);
        m_updates << Update{m_clock.elapsed(), message().path(), uri, properties};
    }

private:
    mutable QMutex m_lock;
    QList<Update> m_updates;
    QElapsedTimer m_clock = [] {
        QElapsedTimer clock;
        clock.start();
        return clock;
    }();
};

class TestNotification : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_media;
    QTemporaryDir m_out;
    NotificationService m_service;
    Dock m_dock;
    QThread m_dockThread;

public:
    static void initMain() { AppTest::useTemporaryConfigHome(); }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("no session bus: run under dbus-run-session");
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_service,
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        QVERIFY(TestMedia::make(m_media.filePath(QStringLiteral("clip.avi")), {1.0, true, true, {}}));

        QDBusConnection dock =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock"));
        QVERIFY(dock.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                             QStringLiteral("Update"), &m_dock, SLOT(update(QString, QVariantMap))));
        m_dock.moveToThread(&m_dockThread);
        m_dockThread.start();
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
        m_dockThread.quit();
        m_dockThread.wait();
    }

    void batchEndingUnseenIsTold()
    {
        DialogRecorder dialogs;
        auto w = AppTest::openForBatch({m_media.filePath(QStringLiteral("clip.avi"))}, m_out.path());
        // The person has gone to another window.
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY(!w->isActiveWindow());
        QVERIFY(AppTest::runBatch(w.get()));
        QTRY_COMPARE(m_service.calls.size(), 1);
        QVERIFY2(m_service.calls.front().startsWith(
                     QLatin1String("Tolvane: Conversion finished: 1 converted, 0 failed in 0:0")),
                 qPrintable(m_service.calls.front()));
        QVERIFY(m_service.calls.front().endsWith(QLatin1String("(com.morvexa.Tolvane)")));

        // In front of the person, the window itself shows the end.
        QApplication::setActiveWindow(w.get());
        QTRY_VERIFY(w->isActiveWindow());
        QVERIFY(AppTest::runBatch(w.get()));
        QTest::qWait(200);
        QCOMPARE(m_service.calls.size(), 1);
    }

    void convertAndStopFollowTheBatch()
    {
        DialogRecorder dialogs;
        auto w = AppTest::openForBatch({m_media.filePath(QStringLiteral("clip.avi"))}, m_out.path());
        QAction *convert = w->actionFor(QStringLiteral("Convert"));
        QAction *stop = w->actionFor(QStringLiteral("Stop"));
        QVERIFY(convert->isEnabled() && !stop->isEnabled());
        bool checked = false;
        QObject::connect(&w->engine(), &BatchEngine::itemStarted, w.get(), [&] {
            QVERIFY(!convert->isEnabled() && stop->isEnabled());
            checked = true;
        });
        QVERIFY(AppTest::runBatch(w.get()));
        QVERIFY(checked);
        QVERIFY(convert->isEnabled() && !stop->isEnabled());
    }

    // During a batch the entry shows its share done and the files left, a few times a second at most;
    // a failure nobody saw asks for attention until the window is in front, and the program's end
    // leaves the entry as it found it.
    void taskbarFollowsTheBatch()
    {
        // Three encoders at once tell their progress more often than the entry may pass it on; they
        // end one after the other.
        QStringList files;
        for (int i = 1; i <= 3; ++i) {
            files << m_media.filePath(QStringLiteral("long-%1.mka").arg(i));
            QVERIFY(TestMedia::make(
                files.constLast(),
                {60.0 * i, false, true, {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}}));
        }
        const QString broken = m_media.filePath(QStringLiteral("broken.avi"));
        TestFiles::write(broken, "this is no video at all");
        files << broken;

        DialogRecorder dialogs;
        RunOverrides threeAtOnce;
        threeAtOnce.jobs = 3;
        auto w = AppTest::openForBatch(files, m_out.path(), threeAtOnce);
        QWidget elsewhere;
        elsewhere.show();
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY(!w->isActiveWindow());
        m_dock.clear();
        int progressSignals = 0;
        connect(&w->engine(), &BatchEngine::progressChanged, this, [&] { ++progressSignals; });
        QVERIFY(AppTest::runBatch(w.get()));
        QTRY_VERIFY(!m_dock.last().value(QStringLiteral("progress-visible"), true).toBool());

        const QList<Dock::Update> batch = m_dock.updates();
        const qint64 took = batch.constLast().atMsecs - batch.constFirst().atMsecs;
        QVERIFY2(progressSignals > batch.size() && batch.size() >= 4,
                 qPrintable(QStringLiteral("%1 progress signals, %2 updates in %3 ms")
                                .arg(progressSignals)
                                .arg(batch.size())
                                .arg(took)));
        double progress = 0;
        qint64 left = files.size();
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const Dock::Update &u = batch.at(i);
            QCOMPARE(u.uri, QStringLiteral("application://com.morvexa.Tolvane.desktop"));
            QCOMPARE(u.path, TaskbarProgress::objectPath(QStringLiteral("com.morvexa.Tolvane")));
            QVERIFY(u.path.contains(
                QRegularExpression(QStringLiteral("^/com/canonical/unity/launcherentry/\\d+$"))));
            QCOMPARE(u.properties.value(QStringLiteral("count")).metaType(), QMetaType::fromType<qint64>());
            QCOMPARE(u.properties.value(QStringLiteral("progress")).metaType(),
                     QMetaType::fromType<double>());
            // A quarter second apart when sent; the bus may delay one a little.
            if (i > 0)
                QVERIFY2(u.atMsecs - batch.at(i - 1).atMsecs >= 100,
                         qPrintable(QStringLiteral("%1 ms apart").arg(u.atMsecs - batch.at(i - 1).atMsecs)));
            if (i >= 5)
                QVERIFY2(u.atMsecs - batch.at(i - 5).atMsecs >= 1000,
                         qPrintable(QStringLiteral("6 in %1 ms").arg(u.atMsecs - batch.at(i - 5).atMsecs)));
            if (i == batch.size() - 1)
                break;
            QVERIFY(u.properties.value(QStringLiteral("progress-visible")).toBool());
            QVERIFY(u.properties.value(QStringLiteral("count-visible")).toBool());
            QVERIFY(!u.properties.value(QStringLiteral("urgent")).toBool());
            const double p = u.properties.value(QStringLiteral("progress")).toDouble();
            const qint64 n = u.properties.value(QStringLiteral("count")).toLongLong();
            QVERIFY2(p >= progress && p <= 1 && n <= left && n >= 1,
                     qPrintable(QStringLiteral("%1 of the batch, %2 files left").arg(p).arg(n)));
            progress = p;
            left = n;
        }
        QCOMPARE(batch.constFirst().properties.value(QStringLiteral("count")).toLongLong(), files.size());
        QVERIFY2(progress > 0.5 && left < files.size(),
                 qPrintable(QStringLiteral("%1, %2").arg(progress).arg(left)));
        QCOMPARE(batch.constLast().properties, TaskbarProgress::properties({false, 0, 0, true}));

        // The person comes back to the window: nothing asks any more.
        QApplication::setActiveWindow(w.get());
        QTRY_COMPARE(m_dock.last(), TaskbarProgress::properties({}));

        // Quitting leaves nothing behind, either.
        QApplication::setActiveWindow(&elsewhere);
        QTRY_VERIFY(!w->isActiveWindow());
        w->addfile(broken);
        w->processfolder();
        QVERIFY(AppTest::runBatch(w.get()));
        QTRY_COMPARE(m_dock.last(), TaskbarProgress::properties({false, 0, 0, true}));
        const qsizetype before = m_dock.updates().size();
        w.reset();
        QTRY_COMPARE(m_dock.updates().size(), before + 1);
        QCOMPARE(m_dock.last(), TaskbarProgress::properties({}));
    }

    // What is held back is the latest state, sent when its time comes; one made out of date by the
    // desktop's own state is dropped.
    void taskbarThrottle()
    {
        using TaskbarProgress::State;
        const State first{true, 0.1, 3, false};
        const State third{true, 0.3, 2, false};
        TaskbarProgress::Throttle throttle(250);
        QVERIFY(throttle.offer(first, 1000) == first);
        QVERIFY(!throttle.offer({true, 0.2, 3, false}, 1100));
        QVERIFY(!throttle.offer(third, 1200));
        QCOMPARE(throttle.dueIn(1200), qint64(50));
        QVERIFY(!throttle.takeDue(1240));
        QVERIFY(throttle.takeDue(1250) == third);
        QCOMPARE(throttle.dueIn(1250), qint64(-1));
        QVERIFY(!throttle.offer({true, 0.4, 2, false}, 1300));
        QVERIFY(!throttle.offer(third, 1310));
        QCOMPARE(throttle.dueIn(1310), qint64(-1));
        QVERIFY(throttle.offer({}, 2000) == State());
        QVERIFY(!throttle.offer({}, 3000));
    }
};

QTEST_MAIN(TestNotification)
#include "tst_notification.moc"
