/*
 * Shows the conversion queue as a single-selection, read-only view and handles both dragging rows
 * to reorder them and dropping files from elsewhere. A drag from the view itself moves the
 * selected row to the row under the cursor through the queue; a drop of URLs passes its local file
 * names to the main window. The selection helpers map a row to the queue by its position, and
 * fillTrackMenu builds a per-row track menu whose choices write back into the queue by item id.
 */
#include "filelist.h"

#include "application.h"
#include "mainform.h"
#include "queuemodel.h"
#include "statuscell.h"

#include "batch/conversionqueue.h"
#include "batch/listtexts.h"
#include "batch/pieces.h"
#include "mediainfo/mediainfodll.h"
#include "mediainfo/sourceaudio.h"

#include <QActionGroup>

#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

TFileList::TFileList(Tmainform *mainWindow, QueueModel *model, QWidget *parent)
    : QTreeView(parent), m_main(mainWindow), m_queue(model->queue())
{
    // setModel creates the selection model that selectedIds and selectedIndex read.
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    // The last column takes what the others leave, so the list starts without a horizontal scroll bar.
    header()->setStretchLastSection(true);
    // The status column gets its own delegate and every other column uses GridDelegate; both are
    // children of the view.
    setItemDelegate(new GridDelegate(this));
    setItemDelegateForColumn(statusColumn, new StatusDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_main->popupListMenu(viewport()->mapToGlobal(pos)); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this] { runGuarded([this] { m_main->showFileProperties(); }); });
}

void TFileList::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag from this view is let in here so that dragMoveEvent can judge each row; a drag from
    // outside needs URLs.
    if (event->source() == this || event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFileList::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this) {
        // Inside the view only a valid row is a target, so the blank area below the last row
        // refuses the drop.
        if (canDropOn(event->position().toPoint()))
            event->acceptProposedAction();
        else
            event->ignore();
    } else if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TFileList::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->source() == this) {
        event->setDropAction(Qt::IgnoreAction); // the move is ours, not the view's
        event->accept();
        runGuarded([&] { moveSelectionTo(pos); });
        return;
    }
    const QStringList names = droppedLocalNames(event->mimeData());
    // Accepted even when none of the URLs is local; dropNames then gets an empty list.
    event->acceptProposedAction();
    runGuarded([&] { m_main->dropNames(names); });
}

QList<int> TFileList::selectedIds() const
{
    QList<int> ids;
    for (const QModelIndex &row : selectionModel()->selectedRows())
        ids << row.data(QueueModel::idRole).toInt();
    return ids;
}

int TFileList::selectedIndex() const
{
    // The selection's first run, without listing every selected row of a long list; rows are the
    // queue's places.
    const QItemSelection selection = selectionModel()->selection();
    return selection.isEmpty() ? -1 : selection.constFirst().top();
}

QString TFileList::selectedSource() const
{
    const int index = selectedIndex();
    return index < 0 ? QString() : m_queue.at(index).source;
}

void TFileList::removeSelected()
{
    m_queue.remove(selectedIds());
}

bool TFileList::canDropOn(const QPoint &pos) const
{
    return indexAt(pos).isValid();
}

void TFileList::moveSelectionTo(const QPoint &pos)
{
    const QModelIndex target = indexAt(pos);
    const int source = selectedIndex();
    // No selection, no row under the cursor or a drop on the same row does nothing; dropping row 0
    // on row 3 asks the queue to move place 0 to place 3.
    if (!target.isValid() || source < 0 || target.row() == source)
        return;
    m_queue.move(source, target.row());
    clearSelection();
}

void TFileList::fillTrackMenu(QMenu *menu)
{
    menu->clear();
    const int index = selectedIndex();
    // With no selection or a row without audio the menu stays empty and disabled, and isEnabled
    // then serves as that check.
    menu->setEnabled(index >= 0 && m_queue.at(index).hasAudio);
    if (!menu->isEnabled())
        return;
    const QueueItem &item = m_queue.at(index);
    // A row keeps its streams only when it has several; one is read again.
    const std::vector<AudioStream> streams =
        item.streams.empty() ? audioStreamsOf(TMediaInfoDll(item.source)) : item.streams;
    auto *group = new QActionGroup(menu);
    const auto choice = [&](const QString &caption, const QString &track) {
        QAction *a = menu->addAction(caption);
        a->setCheckable(true);
        // An empty item.track checks "As in the settings"; otherwise the entry whose specifier
        // equals the row's track is checked.
        a->setChecked(item.track == track);
        group->addAction(a);
        // The lambda keeps the row's id, not its place, so the choice reaches the same item even
        // if rows are moved before it is triggered.
        connect(a, &QAction::triggered, this,
                [this, id = item.id, track] { runGuarded([&] { m_queue.setTrack(id, track); }); });
    };
    choice(tr("As in the settings"), QString());
    menu->addSeparator();
    for (const AudioStream &s : streams)
        choice(ListTexts::trackCaption(s.number, Pieces::threeLetterCode(s.language), s.formatName,
                                       s.channels, s.title),
               s.specifier);
    menu->addSeparator();
    choice(tr("Every track to its own file"), Pieces::everyTrack);
}

QStringList droppedLocalNames(const QMimeData *mime)
{
    QStringList names;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            names << url.toLocalFile();
    }
    return names;
}
