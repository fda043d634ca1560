#pragma once

#include "conversionqueue.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Keeps the window's conversion list in a journal file between its runs, so that a crash, a kill or a
// logout loses neither the list nor what each row came to. Every change of the list is appended as
// it happens, written and synced on a thread of its own so the window never waits for the disk; the
// journal is written afresh, whole, when the window starts and when it has grown well past the list.
// One window keeps the file at a time: it holds a lock on it.
class QueueKeeper : public QObject
{
    Q_OBJECT
public:
    QueueKeeper(ConversionQueue &queue, const QString &folder, QObject *parent = nullptr);
    // Writes what is still waiting; the journal stays as it is then (no close: the next start restores).
    ~QueueKeeper() override;

    // Takes the file: the list the last window left comes back when it did not close as it should, or
    // when it kept its list on purpose. Rows that were converting wait again, their temporary outputs
    // removed; files gone since are marked. Returns what to tell the person once (empty: nothing).
    QString open();
    // The window closes as it should: keep its list for the next start, or leave an empty one.
    void close(bool keepList);

    bool isKeeping() const { return m_writer != nullptr; }
    int restoredCount() const { return m_restored; }

    // The journal is written afresh when it holds this many records more than the list has rows.
    static constexpr qint64 slackRecords = 20000;

Q_SIGNALS:
    // Writing failed (a full disk, the file taken away): the list is no longer kept. Said once.
    void failed(const QString &text);

private:
    class Writer;
    void follow();
    void append(const QByteArray &record);
    void writeAfresh(bool closed = false);
    void recordChange(int id);
    // Renames the journal aside; says so, and whether it was, in *done.
    QString setAside(const QString &why, bool *done);

    ConversionQueue &m_queue;
    QString m_folder;
    QString m_path;
    int m_lockFd = -1;
    std::unique_ptr<Writer> m_writer;
    QHash<int, QStringList> m_writing; // outputs being written, by item id
    QHash<int, size_t> m_written;      // what the journal last said of each row, as a hash
    qint64 m_records = 0;              // since the journal was last written afresh
    int m_restored = 0;
};
