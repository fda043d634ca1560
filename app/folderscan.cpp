#include "folderscan.h"

#include "cthread.h"

#include "batch/conversionqueue.h"
#include "settings/config.h"

#include <QMainWindow>
#include <QStatusBar>

FolderScan::FolderScan(ConversionQueue &queue, const config &settings, QMainWindow *window)
    : QObject(window), m_queue(queue), m_settings(settings), m_window(window)
{}

void FolderScan::start(std::function<void()> ended)
{
    m_running = true;
    m_startCount = m_queue.size();
    // Whether subfolders count is read as the scan begins.
    new CThread([this] { m_queue.scanFolders(m_settings.recurse); }, std::move(ended), m_window);
}

void FolderScan::showProgress() const
{
    if (m_running)
        m_window->statusBar()->showMessage(
            QStringLiteral("Scanning\u2026 %1 files found").arg(m_queue.size() - m_startCount));
}

void FolderScan::showResult() const
{
    m_window->statusBar()->showMessage(QStringLiteral("%1 files found").arg(m_queue.size() - m_startCount));
}
