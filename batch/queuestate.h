#pragma once

#include "conversionqueue.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The conversion list as a journal of its changes: each change one record, checked by its own sum, so
// a journal cut anywhere (a kill, a power cut) still reads as the list before the change it was cut in.
// A fresh journal starts with the whole list, one record a row.
namespace QueueState {

// The first bytes of a journal: what it is and how its records are written.
QByteArray header();

QByteArray added(const QueueItem &item);
QByteArray removed(const QList<int> &ids);
QByteArray moved(int from, int to);
QByteArray changed(const QueueItem &item);
QByteArray everyStatus(const QString &status);
QByteArray cleared();
// The temporary names an item's outputs are being written under: removed should the program die.
QByteArray writing(int id, const QStringList &temporaries);
// The window closed as it should; what follows is a new run.
QByteArray closed();

struct Restored
{
    std::vector<QueueItem> items;
    QHash<int, QStringList> writing; // by item id: outputs being written when the journal ended
    bool cleanExit = false;          // the last run ended with its window closed, not killed
    qint64 records = 0;              // read, the header not counted
    qint64 validBytes = 0;           // the journal up to its last whole record
    bool cut = false;                // something after that: a record cut short or not as written
};

// Reads a journal; nullopt when it is not one at all (another file, garbage, another version).
std::optional<Restored> replay(const QByteArray &journal);

// A journal that holds the list as it is.
QByteArray snapshot(const std::deque<QueueItem> &items, const QHash<int, QStringList> &writing);

} // namespace QueueState
