#include "loudnessjob.h"

#include "convert/measurefile.h"

#include <QThread>

#include <atomic>
#include <cmath>
#include <exception>

namespace {

QString loudnessLine(const FileMeasure &measure)
{
    if (!measure.failure.isEmpty())
        return LoudnessJob::tr("Loudness not measured: %1").arg(measure.failure.simplified());
    if (measure.meters.empty() || !measure.meters.front().isValid())
        return LoudnessJob::tr("Loudness not measured: the audio's format cannot be measured");
    const LoudnessMeter &meter = measure.meters.front();
    const double lufs = meter.integrated();
    // The gating leaves nothing of silence, nor of audio shorter than one 400 ms block.
    if (!std::isfinite(lufs))
        return LoudnessJob::tr("Integrated loudness: silent or too short to measure");
    const double peak = meter.peak();
    const QString peakText =
        peak > 0 ? QString::number(20 * std::log10(peak), 'f', 2) : QStringLiteral("-inf");
    // A narrow window wraps the line between its figures, never inside one.
    const auto figure = [](QString text) { return text.replace(u' ', QChar::Nbsp); };
    return figure(LoudnessJob::tr("Integrated loudness: %1 LUFS").arg(QString::number(lufs, 'f', 2))) +
           QStringLiteral("   ") + figure(LoudnessJob::tr("True peak: %1 dBTP").arg(peakText)) +
           QStringLiteral("   ") +
           figure(LoudnessJob::tr("Loudness range: %1 LU").arg(QString::number(meter.range(), 'f', 1)));
}

} // namespace

struct LoudnessJob::Shared
{
    std::atomic<bool> stop{false};
    FileMeasure result; // written by the thread; read once it has ended
};

LoudnessJob::LoudnessJob(const QString &encoderPath, const QString &file, const MeasureRequest &request,
                         QObject *parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    // The thread holds what it uses by value; this object only outlives it because its destructor waits.
    m_thread = QThread::create([this, shared = m_shared, encoderPath, file, request] {
        int last = -1;
        const auto progress = [&](int percent) {
            if (percent >= 0 && percent != last) {
                last = percent;
                Q_EMIT progressChanged(percent);
            }
            return !shared->stop.load();
        };
        // Nothing thrown may leave the thread.
        try {
            shared->result = measureFile(encoderPath, file, request, progress);
        } catch (const std::exception &e) {
            shared->result = {};
            shared->result.failure = QString::fromLocal8Bit(e.what());
        } catch (...) {
            shared->result = {};
            shared->result.failure = QStringLiteral("unexpected error");
        }
    });
    m_thread->setParent(this);
    connect(m_thread, &QThread::finished, this, [this] {
        m_thread->wait();
        Q_EMIT finished(loudnessLine(m_shared->result));
    });
}

LoudnessJob::~LoudnessJob()
{
    stop();
    m_thread->wait();
}

void LoudnessJob::start()
{
    m_thread->start();
}

void LoudnessJob::stop()
{
    m_shared->stop = true;
}
