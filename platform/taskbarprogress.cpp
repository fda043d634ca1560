#include "taskbarprogress.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace TaskbarProgress {

QVariantMap properties(const State &state)
{
    return {{QStringLiteral("progress"), qBound(0.0, state.progress, 1.0)},
            {QStringLiteral("progress-visible"), state.running},
            {QStringLiteral("count"), qint64(state.filesLeft)},
            {QStringLiteral("count-visible"), state.running},
            {QStringLiteral("urgent"), state.urgent}};
}

QString objectPath(const QString &appId)
{
    // FNV-1a: qHash is seeded afresh in every run.
    quint32 hash = 2166136261u;
    for (const char c : appId.toUtf8()) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(hash);
}

std::optional<State> Throttle::offer(const State &state, qint64 nowMsecs)
{
    if (state == m_shown) {
        // What was held back is out of date: the desktop already shows this.
        m_pending.reset();
        return std::nullopt;
    }
    m_pending = state;
    return takeDue(nowMsecs);
}

std::optional<State> Throttle::takeDue(qint64 nowMsecs)
{
    if (!m_pending || dueIn(nowMsecs) > 0)
        return std::nullopt;
    const State due = *m_pending;
    force(due, nowMsecs);
    return due;
}

qint64 Throttle::dueIn(qint64 nowMsecs) const
{
    if (!m_pending)
        return -1;
    return m_lastSent ? qMax<qint64>(0, *m_lastSent + m_interval - nowMsecs) : 0;
}

void Throttle::force(const State &state, qint64 nowMsecs)
{
    m_shown = state;
    m_lastSent = nowMsecs;
    m_pending.reset();
}

Entry::Entry(const QString &appId, QObject *parent)
    : QObject(parent), m_uri(QStringLiteral("application://%1.desktop").arg(appId)), m_path(objectPath(appId))
{
    m_clock.start();
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (const auto due = m_throttle.takeDue(m_clock.elapsed()))
            send(*due);
        holdUntilDue();
    });
}

Entry::~Entry()
{
    if (m_throttle.shown() == State())
        return;
    m_throttle.force(State(), m_clock.elapsed());
    send(State());
    // The program ends next: the reset must be out before the connection closes. A call to the bus
    // itself returns only after everything sent before it has been written.
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    QDBusConnection::sessionBus().call(ping, QDBus::Block, 1000);
}

void Entry::show(const State &state)
{
    if (!connectBus())
        return;
    if (const auto now = m_throttle.offer(state, m_clock.elapsed()))
        send(*now);
    holdUntilDue();
}

void Entry::holdUntilDue()
{
    const qint64 wait = m_throttle.dueIn(m_clock.elapsed());
    if (wait >= 0 && !m_timer.isActive())
        m_timer.start(int(wait));
}

bool Entry::connectBus()
{
    // Without an address the library would try to launch a bus of its own.
    if (!m_bus)
        m_bus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
                QDBusConnection::sessionBus().isConnected();
    return *m_bus;
}

void Entry::send(const State &state)
{
    QDBusMessage update = QDBusMessage::createSignal(
        m_path, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << m_uri << properties(state);
    QDBusConnection::sessionBus().send(update);
}

} // namespace TaskbarProgress
