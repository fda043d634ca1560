// The conversion list: how files get in, and how rows are removed and reordered. The rows follow
// the queue's items by identity; the queue keeps the order the person gives them.
#include "mainform.h"

#include "application.h"
#include "filelist.h"
#include "folderscan.h"
#include "ignoredcountlabel.h"
#include "logwindow.h"
#include "queuemodel.h"
#include "statuscell.h"

#include "batch/batchengine.h"
#include "batch/batchtexts.h"
#include "batch/conversionqueue.h"
#include "batch/listtexts.h"
#include "batch/playlist.h"
#include "batch/unattendedrun.h"
#include "mediainfo/properties.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSaveFile>
#include <QStandardPaths>

void Tmainform::connectQueue()
{
    // Repainting after every file would cost more than probing it: the list is refreshed and the
    // window's events handled a few dozen times a second, so it stays live and "Stop" comes through.
    m_queue->setRefreshHook([this] { refreshList(); });
    const auto showFilled = [this] { m_commands->showListFilled(m_queue->size() > 0); };
    connect(m_queue, &ConversionQueue::itemAdded, this, showFilled);
    connect(m_queue, &ConversionQueue::itemsRemoved, this, showFilled);
    connect(m_queue, &ConversionQueue::cleared, this, showFilled);
}

QModelIndex Tmainform::rowOf(int id) const
{
    return m_model->indexOfId(id);
}

void Tmainform::addfile(const QString &name)
{
    m_queue->addFile(name);
    m_model->showAdded();
}

void Tmainform::addArgument(const QString &name)
{
    m_queue->addArgument(name);
    m_model->showAdded();
}

void Tmainform::queueFolder(const QString &folder)
{
    m_queue->addFolder(folder);
}

void Tmainform::showIgnored()
{
    if (m_run) {
        m_run->reportIgnored();
        return;
    }
    m_ignoredLabel->showIgnored(m_queue->ignored());
}

void Tmainform::refreshList()
{
    m_model->showAdded();
    // Rows are appended, so the newest one is the last: it becomes the focused row, not a selected one.
    if (const int count = m_model->rowCount())
        m_ui.files->selectionModel()->setCurrentIndex(m_model->index(count - 1, 0),
                                                      QItemSelectionModel::NoUpdate);
    m_scan->showProgress();
    QCoreApplication::processEvents();
}

void Tmainform::AddFiles()
{
    const QStringList chosen = Dialogs::openFiles(this, m_settings.recent, ListTexts::addFilesFilter());
    if (chosen.isEmpty())
        return;
    m_settings.recent =
        QDir::toNativeSeparators(QFileInfo(chosen.constFirst()).absolutePath()) + QDir::separator();
    m_queue->addChosen(chosen);
    processfolder();
}

void Tmainform::AddFolder()
{
    // Where the last folder came from; at first, where videos usually are.
    const QString start = !m_settings.lastfolder.isEmpty() && QFileInfo(m_settings.lastfolder).isDir()
                              ? m_settings.lastfolder
                              : QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    const QString folder = Dialogs::folder(this, start);
    if (folder.isEmpty())
        return;
    m_settings.lastfolder = QDir::toNativeSeparators(folder);
    m_queue->addFolder(folder);
    processfolder();
}

void Tmainform::openList()
{
    const QStringList chosen = Dialogs::openFiles(this, m_settings.recent, Playlist::dialogFilter());
    for (const QString &playlist : chosen)
        m_queue->addPlaylist(playlist);
    if (!chosen.isEmpty())
        processfolder();
}

void Tmainform::saveList()
{
    if (m_queue->size() == 0)
        return;
    const QString target =
        Dialogs::saveFile(this, m_settings.recent, Playlist::dialogFilter(), QStringLiteral("m3u8"));
    if (target.isEmpty())
        return;
    const auto failed = [&](const QString &why) {
        Dialogs::message(this, tr("Could not save the list: %1: %2").arg(target, why), tr("Error!"),
                         Dialogs::Icon::Error);
    };
    // Written beside it and renamed over it: a folder or a FIFO of that name would be replaced.
    const QFileInfo there(target);
    if (there.exists() && !there.isFile()) {
        failed(tr("not a regular file"));
        return;
    }
    std::vector<Playlist::Item> items;
    items.reserve(size_t(m_queue->size()));
    for (int i = 0, n = m_queue->size(); i < n; ++i) {
        const QueueItem &item = m_queue->at(i);
        items.push_back({item.source, item.probed && item.durationMs > 0 ? item.durationMs : -1,
                         item.source.mid(ListTexts::fileNameStart(item.source))});
    }
    const Playlist::Written written = Playlist::write(items);
    // A whole playlist or none: the one there stays as it was until the new one is complete.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(written.bytes) != written.bytes.size() ||
        !file.commit()) {
        failed(file.errorString());
        return;
    }
    if (written.leftOut > 0)
        Dialogs::message(this, Playlist::leftOutText(written.leftOut), tr("Warning!"),
                         Dialogs::Icon::Warning);
}

void Tmainform::dropNames(const QStringList &names)
{
    m_queue->addDropped(names);
    processfolder();
}

void Tmainform::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Tmainform::dropEvent(QDropEvent *event)
{
    const QStringList names = droppedLocalNames(event->mimeData());
    event->acceptProposedAction();
    runGuarded([&] { dropNames(names); });
}

void Tmainform::processfolder()
{
    refreshList();
    if (m_queue->hasFoldersToScan()) {
        // A folder added while a scan runs joins that scan's queue.
        if (m_scan->isRunning())
            return;
        m_scan->start([this] { onterminate(); });
        showBusy();
        return;
    }
    showIgnored();
    if (m_run)
        m_run->queueComplete();
}

void Tmainform::onterminate()
{
    m_scan->finish();
    showBusy();
    refreshList();
    m_scan->showResult();
    showIgnored();
    // A scan cut short by a termination signal ends the program, not in a batch.
    if (m_run)
        m_run->queueComplete();
    else if (m_signal != 0)
        endAfterSignal();
}

void Tmainform::Delete()
{
    m_ui.files->removeSelected();
}

void Tmainform::Clear()
{
    m_queue->clear();
    m_ignoredLabel->reset();
}

QString Tmainform::selectedSource() const
{
    return m_ui.files->selectedSource();
}

void Tmainform::showLog()
{
    const int index = m_ui.files->selectedIndex();
    if (index < 0)
        return;
    if (!m_logWindow)
        m_logWindow = new LogWindow(this);
    m_logWindow->showLog(m_queue->at(index).source, m_queue->at(index).log());
}

void Tmainform::showFileProperties()
{
    const QString source = m_ui.files->selectedSource();
    if (source.isEmpty())
        return;
    if (!m_fileInfo)
        m_fileInfo = new TFileInfo(this);
    m_fileInfo->setfilename(source);
    m_fileInfo->showOver();
}
