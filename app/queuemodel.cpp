/*
 * Presents the conversion queue as a flat table for a Qt view. The model keeps its own row count,
 * m_rows, which may lag behind the queue's size so that newly added files are announced to the
 * view in one batch. Queue signals drive all structural changes: additions are gathered into one
 * queued call to showAdded, while removals, moves and clears are wrapped in the matching begin/end
 * calls. Progress is stored in m_percents, keyed by item id. setPercent fills it, and entries are
 * dropped when their row leaves, the queue clears, or the item stops processing. Lookups by id are
 * checked against m_rows, so rows the view has not yet been told of are never indexed.
 */
#include "queuemodel.h"

#include "statuscell.h"

#include "batch/conversionqueue.h"
#include "batch/listtexts.h"
#include "batch/reasontext.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QToolTip>

namespace {
// A status counts as running when it begins with this text. Both the percent role and the cleanup
// in changed rely on this prefix.
const QString statusProcessing = QStringLiteral("Processing...");
}

QueueModel::QueueModel(ConversionQueue &queue, QObject *parent) : QAbstractTableModel(parent), m_queue(queue)
{
    // Rows already queued are shown at once; later ones are counted only through showAdded.
    m_rows = m_queue.size();
    // Files added outside a refresh reach the view once the call that added them returns.
    connect(&m_queue, &ConversionQueue::itemAdded, this, [this] {
        // Only the first addition since the last showAdded queues a call. For example, 100 files
        // added in one loop become a single insert of 100 rows once control returns to the event
        // loop.
        if (!m_addedPending) {
            m_addedPending = true;
            QMetaObject::invokeMethod(this, &QueueModel::showAdded, Qt::QueuedConnection);
        }
    });
    connect(&m_queue, &ConversionQueue::itemChanged, this, &QueueModel::changed);
    connect(&m_queue, &ConversionQueue::everyItemChanged, this, [this] {
        // Every stored percent is dropped; running rows read 0 until setPercent gives them a new
        // value.
        m_percents.clear();
        if (m_rows > 0)
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, ColumnCount - 1));
    });
    // Before a row changes places, the view learns of the rows added so far.
    connect(&m_queue, &ConversionQueue::itemsLeaving, this, [this](int first, int last) {
        // Pending additions are announced first, so first..last fall within the rows the view
        // already knows.
        showAdded();
        // Each percent whose item currently sits in first..last is erased before the rows go.
        for (auto it = m_percents.begin(); it != m_percents.end();) {
            const int row = m_queue.indexOf(it.key());
            it = row >= first && row <= last ? m_percents.erase(it) : std::next(it);
        }
        beginRemoveRows(QModelIndex(), first, last);
    });
    connect(&m_queue, &ConversionQueue::itemsRemoved, this, [this](int first, int last) {
        // The count drops by the inclusive range; first 2 and last 4 remove 3 rows.
        m_rows -= last - first + 1;
        endRemoveRows();
    });
    // Moving row 1 to row 3 passes destination 4, while moving row 3 to row 1 passes 1.
    connect(&m_queue, &ConversionQueue::aboutToMove, this, [this](int from, int to) {
        showAdded();
        // The view counts the destination before the row has left its place.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    });
    connect(&m_queue, &ConversionQueue::itemMoved, this, [this] { endMoveRows(); });
    connect(&m_queue, &ConversionQueue::aboutToClear, this, [this] { beginResetModel(); });
    connect(&m_queue, &ConversionQueue::cleared, this, [this] {
        // The queue is empty now, so nothing remains to be announced or kept.
        m_rows = 0;
        m_percents.clear();
        endResetModel();
    });
}

int QueueModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int QueueModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QueueModel::data(const QModelIndex &index, int role) const
{
    // The validity check uses rowCount, so rows the queue holds but the view has not been told of
    // are rejected.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QueueItem &item = m_queue.at(index.row());
    if (role == idRole)
        return item.id;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case FileColumn:
            return ListTexts::caption(item.source);
        case FormatColumn:
            return item.format;
        case PathColumn:
            return item.source;
        case DurationColumn:
            return ListTexts::duration(item.durationMs);
        default:
            return StatusCell::shown(item.status);
        }
    }
    // Icons, tooltips and percents belong to the status cell only.
    if (index.column() != StatusColumn)
        return {};
    switch (role) {
    case Qt::DecorationRole: {
        const QIcon icon = StatusCell::iconFor(item.status, QApplication::style());
        // A null icon becomes an empty value, so no decoration is drawn.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::ToolTipRole:
        return item.reason.isEmpty()
                   ? QVariant()
                   : StatusCell::toolTipFor(ReasonText::shown(item.reason), QFontMetrics(QToolTip::font()));
    case StatusCell::percentRole:
        // A running file keeps the percent the batch last gave it.
        if (item.status.startsWith(statusProcessing))
            return m_percents.value(item.id, 0);
        return {};
    default:
        return {};
    }
}

QVariant QueueModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions are marked for translation here and translated on each call.
    static const char *const captions[] = {
        QT_TRANSLATE_NOOP("QueueModel", "File"), QT_TRANSLATE_NOOP("QueueModel", "Format"),
        QT_TRANSLATE_NOOP("QueueModel", "Path"), QT_TRANSLATE_NOOP("QueueModel", "Duration"),
        QT_TRANSLATE_NOOP("QueueModel", "Status")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    return QCoreApplication::translate("QueueModel", captions[section]);
}

Qt::ItemFlags QueueModel::flags(const QModelIndex &index) const
{
    // The root accepts drops, so items can land below the last row.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

void QueueModel::showAdded()
{
    // Cleared first, so the next addition queues a new call even when this one finds nothing new.
    m_addedPending = false;
    const int count = m_queue.size();
    // Nothing to do when the queue has not grown, for example after itemsLeaving already announced
    // the rows.
    if (count <= m_rows)
        return;
    // With m_rows 3 and count 7, rows 3..6 are inserted.
    beginInsertRows(QModelIndex(), m_rows, count - 1);
    m_rows = count;
    endInsertRows();
}

void QueueModel::setPercent(int id, int percent)
{
    // Stored even for a row not yet shown, so it is ready when that row appears.
    m_percents.insert(id, percent);
    const QModelIndex cell = indexOfId(id, StatusColumn);
    if (cell.isValid())
        Q_EMIT dataChanged(cell, cell, {StatusCell::percentRole});
}

QModelIndex QueueModel::indexOfId(int id, int column) const
{
    const int row = m_queue.indexOf(id);
    return row >= 0 && row < m_rows ? index(row, column) : QModelIndex();
}

void QueueModel::changed(int id)
{
    const int row = m_queue.indexOf(id);
    if (row < 0 || row >= m_rows)
        return;
    // An item that is no longer running loses its percent, so a later run starts from 0.
    if (!m_queue.at(row).status.startsWith(statusProcessing))
        m_percents.remove(id);
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}
