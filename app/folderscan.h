#pragma once

#include <QObject>
#include <functional>

class ConversionQueue;
class QMainWindow;
struct config;

// A scan of the folders handed to the queue, carried by a thread of its own, with the files it finds
// counted in the window's status bar. A child of the window.
class FolderScan : public QObject
{
public:
    FolderScan(ConversionQueue &queue, const config &settings, QMainWindow *window);

    bool isRunning() const { return m_running; }
    // Scans the queue's folders; ended is called on the window's thread once the scan is over.
    void start(std::function<void()> ended);
    void finish() { m_running = false; }
    // While the scan runs, the files found so far.
    void showProgress() const;
    // The count the scan ended with, not the last one shown while it ran.
    void showResult() const;

private:
    ConversionQueue &m_queue;
    const config &m_settings;
    QMainWindow *m_window;
    bool m_running = false;
    int m_startCount = 0; // rows before the scan that runs
};
