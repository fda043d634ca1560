#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QThread;
struct MeasureRequest;

// Measures the loudness of one file with the encoder on a thread of its own, so the window stays live
// meanwhile. Deleting it stops the encoder and waits for the thread: nothing outlives its owner.
class LoudnessJob : public QObject
{
    Q_OBJECT

public:
    LoudnessJob(const QString &encoderPath, const QString &file, const MeasureRequest &request,
                QObject *parent = nullptr);
    ~LoudnessJob() override;

    void start();
    // Asks the encoder to end; finished still comes, a moment later.
    void stop();

Q_SIGNALS:
    // 0..100 as the encoder reports its position; sent from the measuring thread.
    void progressChanged(int percent);
    // The line to show: the figures, or why there are none.
    void finished(const QString &text);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread = nullptr;
};
