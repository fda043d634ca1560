#pragma once

#include <QPointer>
#include <QWidget>

class LoudnessJob;
class QLabel;
class QProgressBar;
class QPushButton;
class TMyWebBrowser;

// The File Properties window: the report of one listed file. One instance lives hidden for the
// whole run; closing it only hides it.
class TFileInfo : public QWidget
{
    Q_OBJECT

public:
    // mainWindow owns the window and is what it is centred over; it stays a window of its own.
    explicit TFileInfo(QWidget *mainWindow);
    ~TFileInfo() override;

    // Puts the report of FileName into the view; does not show the window. A loudness measure of the
    // previous file stops.
    void setfilename(const QString &FileName);

    // Shows the window centred over the main window and brings it to the front, not modal.
    void showOver();

    TMyWebBrowser *WebBrowser = nullptr;

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void startMeasuring();
    // Ends a running measure; its result, when it comes, is not shown.
    void stopMeasuring();
    void showMeasuring(bool running);

    QPointer<QWidget> m_mainWindow;
    QPushButton *m_measureButton = nullptr;
    QProgressBar *m_measureProgress = nullptr;
    QLabel *m_loudness = nullptr;
    // What the measure reads: the file and the stream the encoder picks by itself.
    QString m_file;
    QString m_stream;
    unsigned m_channels = 0;
    unsigned long m_sampleRate = 0;
    LoudnessJob *m_job = nullptr; // the running measure, a child; null when idle
    int m_jobNumber = 0;          // tells a stopped measure's late messages from the current one's
};
