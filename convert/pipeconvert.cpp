/*
 * Wraps one TConvertThread per Start: the new worker gets copies of Verify, Measures, the stall
 * timeout and the paused state, and its progress and finish callbacks are routed back here.
 * m_worker is a QPointer, so it reads null once the worker object is gone, and it is cleared when
 * the worker reports its end.
 */
#include "pipeconvert.h"

#include "convertthread.h"
#include "platform/exception.h"

TPipeConvert::TPipeConvert() = default;

TPipeConvert::~TPipeConvert()
{
    // The worker frees itself; it only must not call back into a converter that is gone.
    if (m_worker) {
        m_worker->OnProgress = nullptr;
        m_worker->OnFinish = nullptr;
        m_worker->stop();
    }
}

void TPipeConvert::Start(const QString &InputFile, const QString &EncoderPath, const QString &Arguments)
{
    // Only one worker may run at a time.
    if (m_worker)
        throw Exception(QStringLiteral("A conversion is already running"));
    auto *worker = new TConvertThread(InputFile, EncoderPath, Arguments);
    worker->OnProgress = [this](TConvertThread *, qint32 Min, qint32 Max, qint32 Position) {
        DoProgress(Min, Max, Position);
    };
    worker->OnFinish = [this](TConvertThread *Sender, quint8 Failed) { DoFinish(Sender, Failed); };
    worker->Verify = Verify;
    worker->Measures = Measures;
    worker->setStallTimeout(m_stallTimeout);
    // Paused before it starts, so a file started while paused never runs unheld.
    if (m_paused)
        worker->pause();
    m_worker = worker;
    worker->start();
}

void TPipeConvert::Stop()
{
    if (m_worker)
        m_worker->stop();
}

void TPipeConvert::pause()
{
    m_paused = true;
    if (m_worker)
        m_worker->pause();
}

void TPipeConvert::resume()
{
    m_paused = false;
    if (m_worker)
        m_worker->resume();
}

bool TPipeConvert::isConverting() const
{
    return !m_worker.isNull();
}

void TPipeConvert::DoProgress(qint32 Min, qint32 Max, qint32 Position)
{
    m_lastMin = Min;
    m_lastMax = Max;
    m_lastPosition = Position;
    if (OnStatus)
        OnStatus(this, ProgressKind, Min, Max, Position);
}

void TPipeConvert::DoFinish(TConvertThread *worker, quint8 Failed)
{
    // The worker's report is its last word: from here on the next file may be started.
    if (m_worker == worker)
        m_worker = nullptr;
    // Copied before the events, so their handlers can already read failureText and logText.
    m_failureText = worker->FailureText();
    m_logText = worker->LogText();
    // Failed 1 goes to OnError only when it is assigned; otherwise OnFinished gets it.
    if (Failed == 1 && OnError)
        OnError(this);
    else if (OnFinished)
        OnFinished(this, Failed);
}
