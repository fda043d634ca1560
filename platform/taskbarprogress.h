#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <optional>

// What the desktop's task bar shows of a batch on the program's launcher entry: the Unity
// LauncherEntry signal on the session bus here, which KDE Plasma and the GNOME docks read; another
// platform puts its own in this place.
namespace TaskbarProgress {

// What the entry shows. The default shows nothing: the entry as it is without the program.
struct State
{
    bool running = false; // progress and count shown
    double progress = 0;  // of the whole batch, 0 to 1
    qint64 filesLeft = 0;
    bool urgent = false; // asks for attention
    bool operator==(const State &) const = default;
};

// The signal's properties for a state.
QVariantMap properties(const State &state);
// The entry's object path: a number derived from the application id, the same in every run.
QString objectPath(const QString &appId);

// Lets a state through at most once an interval. One held back goes when its time comes, so the
// last state is never lost, only those it made out of date.
class Throttle
{
public:
    explicit Throttle(qint64 intervalMsecs) : m_interval(intervalMsecs) {}

    // The state to send now, if any; otherwise it is held until dueIn says.
    std::optional<State> offer(const State &state, qint64 nowMsecs);
    // The held state once its time has come.
    std::optional<State> takeDue(qint64 nowMsecs);
    // Milliseconds until the held state is due; -1 when none is held.
    qint64 dueIn(qint64 nowMsecs) const;
    // What the desktop was told last.
    const State &shown() const { return m_shown; }
    // Sent at once, whatever the interval: the last word when the program ends.
    void force(const State &state, qint64 nowMsecs);

private:
    qint64 m_interval;
    std::optional<qint64> m_lastSent;
    State m_shown;
    std::optional<State> m_pending;
};

// The launcher entry of one application. Nothing happens without a session bus.
class Entry : public QObject
{
public:
    static constexpr qint64 intervalMsecs = 250;

    // appId: the name of the desktop entry, without ".desktop".
    explicit Entry(const QString &appId, QObject *parent = nullptr);
    // Leaves the entry as it was without the program.
    ~Entry() override;

    void show(const State &state);

private:
    void send(const State &state);
    void holdUntilDue();
    bool connectBus();

    QString m_uri;
    QString m_path;
    Throttle m_throttle{intervalMsecs};
    QElapsedTimer m_clock;
    QTimer m_timer;
    std::optional<bool> m_bus; // unknown until something is to be shown
};

} // namespace TaskbarProgress
