/*
 * Keeps a ConversionQueue in a journal of QueueState records, using POSIX calls for the lock, the
 * syncing and the renames. open() takes an exclusive lock and replays any journal it finds,
 * setting the journal aside when it cannot be used. It then gives the restored rows to the queue,
 * writes the journal afresh and connects to the queue's signals. Each signal becomes a record
 * handed to the Writer, which writes and syncs them in order on its own thread. m_written holds a
 * hash of what the journal last said of each row, so unchanged rows add nothing, and m_records
 * decides when the whole journal is rewritten.
 */
#include "queuekeeper.h"

#include "batchjob.h"
#include "outputfile.h"
#include "queuestate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString fileName = QStringLiteral("quorrel.queue");
// A list of a few hundred thousand rows is a few hundred megabytes; past this it is not one.
constexpr qint64 largestJournal = qint64(1) << 30;

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Loops over short writes and retries a write interrupted by a signal. Any other error, or a write
// of zero bytes, returns false with errno as the write left it.
bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        left -= n;
    }
    return true;
}

// The folder's entry of a file renamed into it reaches the disk too.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool isConverting(const QString &status)
{
    return status.startsWith(BatchStatus::statusProcessing);
}

// What the journal says of a row beyond its place; a row's percent is not worth a record.
size_t stateHash(const QueueItem &item)
{
    // A converting status collapses to the bare processing text, so statuses that differ only
    // after that prefix hash alike and recordChange writes nothing for them. A different reason,
    // track or output still gives a new hash.
    const QString status = isConverting(item.status) ? BatchStatus::statusProcessing : item.status;
    return qHashMulti(0, status, item.reason, item.track, item.output);
}

} // namespace

// Appends and syncs on a thread of its own, in the order given; writing the journal afresh goes
// through a new file renamed over the old one, so either is whole at any moment.
class QueueKeeper::Writer
{
public:
    Writer(const QString &path, int fd, std::function<void(const QString &)> failed)
        : m_path(path), m_fd(fd), m_failed(std::move(failed)), m_thread([this] { run(); })
    {}
    // run() returns only once the queue is empty, so the join first writes every operation already
    // put. The descriptor is closed only after the thread can no longer use it.
    ~Writer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void append(const QByteArray &bytes) { put({false, bytes}); }
    void replace(const QByteArray &whole) { put({true, whole}); }
    // Until everything given so far is on the disk.
    void drain()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_ops.empty() && !m_busy; });
    }

private:
    struct Op
    {
        bool replace = false;
        QByteArray bytes;
    };

    void put(Op op)
    {
        {
            std::lock_guard lock(m_mutex);
            // After one failure every later record is dropped, so the failed callback runs at most
            // once. A replace always gets an entry of its own. Appends put after it therefore go
            // to the new file and never merge with appends queued before it.
            if (m_broken)
                return;
            // Records given together are written together.
            if (!op.replace && !m_ops.empty() && !m_ops.back().replace)
                m_ops.back().bytes += op.bytes;
            else
                m_ops.push_back(std::move(op));
        }
        m_wake.notify_one();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || !m_ops.empty(); });
            if (m_ops.empty() && m_quit)
                return;
            Op op = std::move(m_ops.front());
            m_ops.pop_front();
            m_busy = true;
            // The lock is released during disk work so that put() and drain() are not held up by a
            // slow sync. m_busy tells drain that an operation is still in progress even though the
            // queue is empty.
            lock.unlock();
            const QString problem = op.replace ? writeAfresh(op.bytes) : appendSynced(op.bytes);
            lock.lock();
            m_busy = false;
            if (!problem.isEmpty()) {
                m_broken = true;
                m_ops.clear();
                m_failed(problem);
            }
            if (m_ops.empty())
                m_idle.notify_all();
        }
    }

    QString appendSynced(const QByteArray &bytes)
    {
        // Each batch is synced before the next one is taken. m_fd stays -1 until the first replace
        // succeeds, so open() must queue a replace before any append.
        if (!writeAll(m_fd, bytes) || ::fdatasync(m_fd) != 0)
            return errorText(errno);
        return QString();
    }

    QString writeAfresh(const QByteArray &whole)
    {
        // Any leftover .new file is removed first, because O_EXCL refuses an existing one. The new
        // file is opened for appending and becomes m_fd once it has been renamed over the journal,
        // so later appends land at its end.
        const QString fresh = m_path + QStringLiteral(".new");
        const QByteArray freshName = QFile::encodeName(fresh);
        ::unlink(freshName.constData());
        const int fd =
            ::open(freshName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return errorText(errno);
        // The data is fsynced before the rename, so the journal's name never points at unsynced
        // contents. On any failure the new file is removed and the old journal stays as it was.
        if (!writeAll(fd, whole) || ::fsync(fd) != 0 ||
            ::rename(freshName.constData(), QFile::encodeName(m_path).constData()) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(freshName.constData());
            return errorText(error);
        }
        syncFolder(QFileInfo(m_path).absolutePath());
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
        return QString();
    }

    QString m_path;
    int m_fd = -1;
    std::function<void(const QString &)> m_failed;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Op> m_ops;
    bool m_quit = false;
    bool m_busy = false;
    bool m_broken = false;
    std::thread m_thread; // last: it starts once the rest is ready
};

QueueKeeper::QueueKeeper(ConversionQueue &queue, const QString &folder, QObject *parent)
    : QObject(parent), m_queue(queue), m_folder(folder), m_path(folder + QLatin1Char('/') + fileName)
{}

QueueKeeper::~QueueKeeper()
{
    // The writer's destructor writes everything already queued. No closed record is added, so the
    // next open() restores the list as last recorded.
    m_writer.reset();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// The aside name is the journal name plus a timestamp; if that name is taken, -2, -3 and so on are
// appended until a free one is found. When the rename fails, *done is false and the text says the
// list is not kept.
QString QueueKeeper::setAside(const QString &why, bool *done)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = m_path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; OutputFile::entryExists(aside); ++n)
        aside = m_path + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    *done = ::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) == 0;
    if (!*done)
        return tr("The kept list %1 and could not be set aside (%2); the list is not kept.")
            .arg(why, errorText(errno));
    return tr("The kept list %1; it was set aside as %2.").arg(why, aside);
}

QString QueueKeeper::open()
{
    if (!QDir().mkpath(m_folder))
        return tr("The list is not kept: the folder %1 could not be made.").arg(m_folder);
    const QByteArray lockName = QFile::encodeName(m_path + QStringLiteral(".lock"));
    // The lock is held on a separate file, so the journal itself can be replaced by rename. With
    // LOCK_NB, flock fails at once when another process holds the lock.
    m_lockFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0)
        return tr("The list is not kept: %1.").arg(errorText(errno));
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
        return tr("The list is not kept: another Tolvane window keeps its own.");
    }

    QStringList told;
    bool setAsideDone = true;
    std::optional<QueueState::Restored> restored;
    struct stat st;
    const QByteArray pathName = QFile::encodeName(m_path);
    // lstat does not follow links, so a link, folder or device at the journal's name counts as not
    // a file and is set aside unread. When no journal exists, the list simply starts empty.
    if (::lstat(pathName.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            told << setAside(tr("is not a file"), &setAsideDone);
        } else if (st.st_size > largestJournal) {
            told << setAside(tr("is too large to be one"), &setAsideDone);
        } else {
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly)) {
                told << setAside(tr("could not be read (%1)").arg(file.errorString()), &setAsideDone);
            } else {
                const QByteArray journal = file.readAll();
                file.close();
                restored = QueueState::replay(journal);
                if (!restored)
                    told << setAside(tr("is not one Tolvane can read"), &setAsideDone);
            }
        }
    }
    // Only a failed rename stops the keeping. A journal that was set aside only leaves the list
    // empty, with a note in told.
    if (!setAsideDone)
        return told.join(QLatin1Char(' '));

    if (restored) {
        for (auto it = restored->writing.cbegin(); it != restored->writing.cend(); ++it) {
            for (const QString &temporary : it.value())
                OutputFile::removeDeadTemporary(temporary);
        }
        for (QueueItem &item : restored->items) {
            if (isConverting(item.status)) {
                item.status = QStringLiteral("Ready");
                item.reason.clear();
            }
            struct stat source;
            if (::stat(QFile::encodeName(item.source).constData(), &source) != 0) {
                item.status = BatchStatus::statusSkipped;
                item.reason = QStringLiteral("the file is no longer there");
            }
        }
        m_restored = int(m_queue.restore(std::move(restored->items)).size());
    }
    // This callback runs on the writer thread, so it only posts a queued call to the keeper's
    // thread. self is tested again when that call runs.
    m_writer = std::make_unique<Writer>(m_path, -1, [self = QPointer<QueueKeeper>(this)](const QString &why) {
        QMetaObject::invokeMethod(
            self,
            [self, why] {
                if (self)
                    Q_EMIT self->failed(tr("The list is no longer kept: %1").arg(why));
            },
            Qt::QueuedConnection);
    });
    // This replace must be the writer's first operation, since the writer starts with no
    // descriptor. Connecting to the queue only afterwards keeps any append from coming first.
    writeAfresh();
    follow();
    if (m_restored > 0)
        told << (m_restored == 1 ? tr("1 file came back from the last session.")
                                 : tr("%n files came back from the last session.", nullptr, m_restored));
    return told.join(QLatin1Char(' '));
}

void QueueKeeper::close(bool keepList)
{
    if (!m_writer)
        return;
    disconnect(&m_queue, nullptr, this, nullptr);
    if (keepList) {
        // A row cut by the close waits again next time.
        writeAfresh(true);
    } else {
        m_writer->replace(QueueState::header() + QueueState::closed());
    }
    m_writer->drain();
    m_writer.reset();
    ::close(m_lockFd);
    m_lockFd = -1;
}

void QueueKeeper::writeAfresh(bool closed)
{
    m_written.clear();
    QByteArray whole = QueueState::header();
    whole.reserve(qsizetype(m_queue.size()) * 256 + 64);
    for (int i = 0, n = m_queue.size(); i < n; ++i) {
        const QueueItem &item = m_queue.at(i);
        whole += QueueState::added(item);
        m_written.insert(item.id, stateHash(item));
    }
    for (auto it = m_writing.cbegin(); it != m_writing.cend(); ++it)
        whole += QueueState::writing(it.key(), it.value());
    if (closed)
        whole += QueueState::closed();
    m_records = 0;
    m_writer->replace(whole);
}

void QueueKeeper::append(const QByteArray &record)
{
    // Example: with 100 rows, the rewrite comes when m_records reaches 20101, the first count
    // above 100 + slackRecords. It is queued after this record, so nothing is lost.
    m_writer->append(record);
    // The journal grows with every change; written afresh, it is the list again.
    if (++m_records > qint64(m_queue.size()) + slackRecords)
        writeAfresh();
}

void QueueKeeper::recordChange(int id)
{
    const int index = m_queue.indexOf(id);
    if (index < 0)
        return;
    const QueueItem &item = m_queue.at(index);
    const size_t hash = stateHash(item);
    auto written = m_written.find(id);
    // A matching hash writes nothing. A row with no entry, or with a different hash, is recorded.
    if (written != m_written.end() && *written == hash)
        return;
    m_written.insert(id, hash);
    append(QueueState::changed(item));
}

void QueueKeeper::follow()
{
    connect(&m_queue, &ConversionQueue::itemAdded, this, [this](int index) {
        const QueueItem &item = m_queue.at(index);
        m_written.insert(item.id, stateHash(item));
        append(QueueState::added(item));
    });
    connect(&m_queue, &ConversionQueue::itemChanged, this, &QueueKeeper::recordChange);
    // A single record stands for every row: replay gives each row the first row's status and
    // clears its reason. All hashes are refreshed to match.
    connect(&m_queue, &ConversionQueue::everyItemChanged, this, [this] {
        if (m_queue.size() == 0)
            return;
        m_written.clear();
        for (int i = 0, n = m_queue.size(); i < n; ++i)
            m_written.insert(m_queue.at(i).id, stateHash(m_queue.at(i)));
        append(QueueState::everyStatus(m_queue.at(0).status));
    });
    connect(&m_queue, &ConversionQueue::itemsLeaving, this, [this](int first, int last) {
        QList<int> ids;
        for (int i = first; i <= last; ++i) {
            ids << m_queue.at(i).id;
            m_written.remove(m_queue.at(i).id);
            m_writing.remove(m_queue.at(i).id);
        }
        append(QueueState::removed(ids));
    });
    connect(&m_queue, &ConversionQueue::aboutToMove, this,
            [this](int from, int to) { append(QueueState::moved(from, to)); });
    connect(&m_queue, &ConversionQueue::cleared, this, [this] {
        m_written.clear();
        m_writing.clear();
        append(QueueState::cleared());
    });
    // An empty list ends an id's temporaries. It is recorded only when the id had some, so
    // repeated empty reports add no records.
    connect(&m_queue, &ConversionQueue::writing, this, [this](int id, const QStringList &temporaries) {
        if (temporaries.isEmpty() && !m_writing.contains(id))
            return;
        if (temporaries.isEmpty())
            m_writing.remove(id);
        else
            m_writing.insert(id, temporaries);
        append(QueueState::writing(id, temporaries));
    });
}
