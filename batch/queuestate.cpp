/*
 * Encodes each change to the conversion list as a binary journal record, and replays a journal
 * back into rows. A journal is a header, made of magic text and a version word, followed by
 * records. Each record is a little-endian length word and checksum word, then a QDataStream
 * payload that begins with its kind. replay() applies the records in order and stops at the first
 * one that is cut short, fails its checksum or does not read as its kind. It returns the rows, the
 * temporary outputs and the point where it stopped.
 */
#include "queuestate.h"

#include "mediainfo/streamdata.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>

#include <array>
#include <cstring>

namespace QueueState {

namespace {

constexpr char magic[] = "TOLVANE-QUEUE\n";
constexpr quint32 version = 1;
// No row comes near it; a length past it is a cut or a stray write.
constexpr quint32 longestRecord = 16 * 1024 * 1024;

// Kinds are stored as one byte in the journal, so their values, from Added = 1 upward in this
// order, must stay fixed.
enum Kind : quint8
{
    Added = 1,
    Removed,
    Moved,
    Changed,
    EveryStatus,
    Cleared,
    Writing,
    Closed
};

// Built at compile time: each byte value goes through eight shift steps, with the constant applied
// whenever the low bit is set.
constexpr std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

// Starts from all ones, does one table lookup per byte, and inverts the result at the end.
quint32 crc32(const char *data, qsizetype size)
{
    static constexpr std::array<quint32, 256> table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        c = table[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Least significant byte first: 0x01020304 becomes the bytes 04 03 02 01, and wordAt reads them
// back in the same way.
void putWord(QByteArray &out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

quint32 wordAt(const char *p)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(p[i]);
    return value;
}

// A record: its length and its sum, then what it says.
template <typename Fill> QByteArray record(Kind kind, Fill fill)
{
    // The stream lives in its own block, so it is finished before payload's size is taken. The
    // fixed Qt 6.0 stream version matches the one apply sets when reading.
    QByteArray payload;
    {
        QDataStream s(&payload, QIODevice::WriteOnly);
        s.setVersion(QDataStream::Qt_6_0);
        s << quint8(kind);
        fill(s);
    }
    QByteArray out;
    out.reserve(payload.size() + 8);
    putWord(out, quint32(payload.size()));
    putWord(out, crc32(payload.constData(), payload.size()));
    return out + payload;
}

void writeItem(QDataStream &s, const QueueItem &item)
{
    // readItem reads these same fields in this order with these widths. Adding or moving a field
    // changes the record layout.
    s << qint32(item.id) << item.source << item.canonical << item.format << qint64(item.durationMs)
      << item.probed << item.hasAudio << item.status << item.reason << item.subfolder << item.track
      << item.output << qint64(item.sourceSize) << qint64(item.sourceModified)
      << quint32(item.streams.size());
    for (const AudioStream &a : item.streams)
        s << a;
}

bool readItem(QDataStream &s, QueueItem &item, QSet<QString> &texts)
{
    qint32 id = 0;
    qint64 duration = 0, size = 0, modified = 0;
    quint32 streams = 0;
    s >> id >> item.source >> item.canonical >> item.format >> duration >> item.probed >> item.hasAudio >>
        item.status >> item.reason >> item.subfolder >> item.track >> item.output >> size >> modified >>
        streams;
    // The stream count is checked before any stream is read, so a corrupt count above 4096 rejects
    // the record instead of looping.
    if (s.status() != QDataStream::Ok || streams > 4096)
        return false;
    item.id = id;
    // Rows share their status, format and folder texts, and a real path that is the name itself.
    if (item.canonical == item.source)
        item.canonical = item.source;
    item.format = sharedText(texts, item.format);
    item.status = sharedText(texts, item.status);
    item.subfolder = sharedText(texts, item.subfolder);
    item.durationMs = duration;
    item.sourceSize = size;
    item.sourceModified = modified;
    for (quint32 i = 0; i < streams; ++i) {
        AudioStream a;
        s >> a;
        item.streams.push_back(std::move(a));
    }
    return s.status() == QDataStream::Ok;
}

// The list as the records so far left it. Places by id are found again only after rows moved or went.
class Replay
{
public:
    std::vector<QueueItem> items;
    QHash<int, QStringList> writing;
    QSet<QString> texts;

    // The id-to-place map is rebuilt on the first lookup after a reshape rather than at each
    // reshape, so a run of removes and moves costs one rebuild.
    QueueItem *find(int id)
    {
        if (m_stale) {
            m_places.clear();
            for (std::size_t i = 0; i < items.size(); ++i)
                m_places.insert(items[i].id, int(i));
            m_stale = false;
        }
        const auto it = m_places.constFind(id);
        return it == m_places.constEnd() ? nullptr : &items[std::size_t(*it)];
    }
    void add(QueueItem item)
    {
        // While the map is current, a new row's place is its index at the end. Once the map is
        // stale, the next find rebuilds it anyway.
        if (!m_stale)
            m_places.insert(item.id, int(items.size()));
        items.push_back(std::move(item));
    }
    void reshaped() { m_stale = true; }

private:
    QHash<int, int> m_places;
    bool m_stale = false;
};

// False when the record does not read as its kind says: the journal is taken as far as the one before.
bool apply(const QByteArray &payload, Replay &list, bool &closedSeen)
{
    QDataStream s(payload);
    s.setVersion(QDataStream::Qt_6_0);
    quint8 kind = 0;
    s >> kind;
    // A record after a close belongs to a new run: the close no longer describes the end.
    closedSeen = false;
    switch (kind) {
    case Added: {
        QueueItem item;
        // A duplicate id makes the record invalid, which ends the replay just before it.
        if (!readItem(s, item, list.texts) || list.find(item.id))
            return false;
        list.add(std::move(item));
        return true;
    }
    case Removed: {
        QList<qint32> ids;
        s >> ids;
        if (s.status() != QDataStream::Ok)
            return false;
        const QSet<qint32> leaving(ids.cbegin(), ids.cend());
        std::erase_if(list.items, [&](const QueueItem &item) { return leaving.contains(item.id); });
        for (qint32 id : ids)
            list.writing.remove(id);
        list.reshaped();
        return true;
    }
    case Moved: {
        qint32 from = 0, to = 0;
        s >> from >> to;
        const auto n = qint32(list.items.size());
        // Both indices must lie inside the list as it stands before the move. Example: with 3
        // rows, Moved 0 to 2 takes out the first row and inserts it at index 2, so it becomes
        // last.
        if (s.status() != QDataStream::Ok || from < 0 || to < 0 || from >= n || to >= n)
            return false;
        QueueItem item = std::move(list.items[std::size_t(from)]);
        list.items.erase(list.items.begin() + from);
        list.items.insert(list.items.begin() + to, std::move(item));
        list.reshaped();
        return true;
    }
    case Changed: {
        qint32 id = 0;
        QString status, reason, track, output;
        s >> id >> status >> reason >> track >> output;
        if (s.status() != QDataStream::Ok)
            return false;
        // A change for an id that is not in the list is still a valid record; it just changes
        // nothing.
        if (QueueItem *item = list.find(id)) {
            item->status = status;
            item->reason = reason;
            item->track = track;
            item->output = output;
        }
        return true;
    }
    case EveryStatus: {
        QString status;
        s >> status;
        if (s.status() != QDataStream::Ok)
            return false;
        for (QueueItem &item : list.items) {
            item.status = status;
            item.reason.clear();
        }
        return true;
    }
    case Cleared:
        list.items.clear();
        list.writing.clear();
        list.reshaped();
        return true;
    case Writing: {
        qint32 id = 0;
        QStringList temporaries;
        s >> id >> temporaries;
        if (s.status() != QDataStream::Ok)
            return false;
        if (temporaries.isEmpty())
            list.writing.remove(id);
        else
            list.writing.insert(id, temporaries);
        return true;
    }
    case Closed:
        closedSeen = true;
        return true;
    // An unknown kind ends the replay at this record.
    default:
        return false;
    }
}

} // namespace

QByteArray header()
{
    // The magic is copied without its terminating zero byte, and the version word follows it.
    QByteArray out(magic, qsizetype(sizeof magic - 1));
    putWord(out, version);
    return out;
}

QByteArray added(const QueueItem &item)
{
    return record(Added, [&](QDataStream &s) { writeItem(s, item); });
}

QByteArray removed(const QList<int> &ids)
{
    QList<qint32> list(ids.cbegin(), ids.cend());
    return record(Removed, [&](QDataStream &s) { s << list; });
}

QByteArray moved(int from, int to)
{
    return record(Moved, [&](QDataStream &s) { s << qint32(from) << qint32(to); });
}

QByteArray changed(const QueueItem &item)
{
    return record(Changed, [&](QDataStream &s) {
        s << qint32(item.id) << item.status << item.reason << item.track << item.output;
    });
}

QByteArray everyStatus(const QString &status)
{
    return record(EveryStatus, [&](QDataStream &s) { s << status; });
}

QByteArray cleared()
{
    return record(Cleared, [](QDataStream &) {});
}

QByteArray writing(int id, const QStringList &temporaries)
{
    return record(Writing, [&](QDataStream &s) { s << qint32(id) << temporaries; });
}

QByteArray closed()
{
    return record(Closed, [](QDataStream &) {});
}

std::optional<Restored> replay(const QByteArray &journal)
{
    const QByteArray head = header();
    if (!journal.startsWith(head))
        return std::nullopt;
    Restored restored;
    Replay list;
    bool closedSeen = false;
    qsizetype at = head.size();
    const char *data = journal.constData();
    // Each pass needs the 8 bytes of length and sum. A zero length is refused, since every payload
    // holds at least its kind byte. Anything after the last good record, such as a torn tail, is
    // left unread.
    while (journal.size() - at >= 8) {
        const quint32 length = wordAt(data + at);
        const quint32 sum = wordAt(data + at + 4);
        if (length == 0 || length > longestRecord || journal.size() - at - 8 < qsizetype(length) ||
            crc32(data + at + 8, length) != sum)
            break;
        if (!apply(QByteArray::fromRawData(data + at + 8, length), list, closedSeen))
            break;
        at += 8 + length;
        ++restored.records;
    }
    // cleanExit is true only when the last record applied was a closed one, because apply clears
    // the flag for every record it is given, even one that then fails.
    restored.validBytes = at;
    restored.cut = at != journal.size();
    restored.cleanExit = closedSeen;
    restored.items = std::move(list.items);
    restored.writing = std::move(list.writing);
    return restored;
}

// Builds the same layout as QueueKeeper::writeAfresh, without a closed record.
QByteArray snapshot(const std::deque<QueueItem> &items, const QHash<int, QStringList> &writing)
{
    QByteArray out = header();
    for (const QueueItem &item : items)
        out += added(item);
    for (auto it = writing.cbegin(); it != writing.cend(); ++it)
        out += QueueState::writing(it.key(), it.value());
    return out;
}

} // namespace QueueState
