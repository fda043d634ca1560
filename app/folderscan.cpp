/*
 * Runs the queue's folder scan on a CThread and shows in the window's status bar how many rows the
 * scan has added. start records the queue size, so both counts are differences from it;
 * showProgress stays silent once finish has cleared m_running.
 */
#include "folderscan.h"

#include "cthread.h"

#include "batch/conversionqueue.h"
#include "settings/config.h"

#include <QCoreApplication>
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
        m_window->statusBar()->showMessage(QCoreApplication::translate(
            "FolderScan", "Scanning… %n files found", nullptr, m_queue.size() - m_startCount));
}

void FolderScan::showResult() const
{
    m_window->statusBar()->showMessage(
        QCoreApplication::translate("FolderScan", "%n files found", nullptr, m_queue.size() - m_startCount));
}
