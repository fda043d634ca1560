/*
 * Works out the loudness handling for each output. It reads the channels and rate the encoder is
 * set to, builds the gain and true-peak limiting filter for normalising, and averages earlier
 * encoder losses while leaving outliers out. It also formats the measured values for the log.
 */
#include "loudnessplan.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace LoudnessPlan {

namespace {
// Taken off the ceiling both when the limiting depth is figured and for the limiter's own limit.
constexpr double limiterMargin = 0.3; // dB
// The last occurrence wins, and 0 means absent: "-ac 2 -ar 44100 -ac 1" gives 1 for "-ac".
int lastValueOf(const QString &options, const QString &option)
{
    int value = 0;
    const QRegularExpression pattern(QStringLiteral("(?:^|\\s)%1\\s+(\\d+)").arg(option));
    for (auto it = pattern.globalMatch(options); it.hasNext();)
        value = it.next().captured(1).toInt();
    return value;
}
} // namespace

// The channel count or rate from the options is used only when it is positive; a negative value
// from either source becomes 0.
Shape encoderShape(const QString &options, int channels, int sampleRate)
{
    const int ac = lastValueOf(options, QStringLiteral("-ac"));
    const int ar = lastValueOf(options, QStringLiteral("-ar"));
    return {unsigned(qMax(0, ac > 0 ? ac : channels)), (unsigned long)(qMax(0, ar > 0 ? ar : sampleRate))};
}

bool measuredWhileConverting(bool copied, const QString &extension)
{
    return copied || extension == QLatin1String("flac") || extension == QLatin1String("wav");
}

std::optional<Gain> normalizing(double lufs, double truePeakLinear, double targetLufs, double ceilingDbtp,
                                const Shape &shape)
{
    if (!std::isfinite(lufs))
        return std::nullopt;
    Gain gain;
    gain.gainDb = targetLufs - lufs;
    gain.filter = QStringLiteral("volume=%1dB").arg(gain.gainDb, 0, 'f', 2);
    const double peakAfter = toDb(truePeakLinear) + gain.gainDb;
    // Example: -30 LUFS with a target of -23 needs 7 dB. A true peak of 0.5 (-6.02 dB) then
    // reaches 0.98 dBTP; under a -1 ceiling that calls for 2.28 dB of limiting.
    if (peakAfter <= ceilingDbtp)
        return gain;
    gain.limitDb = peakAfter - ceilingDbtp + limiterMargin;
    // A need of 15 dB is held to 12, and the gain drops by the 3 dB it could not limit.
    if (gain.limitDb > maxLimitDb) {
        gain.gainDb -= gain.limitDb - maxLimitDb;
        gain.limitDb = maxLimitDb;
        gain.shortOfTarget = true;
        gain.filter = QStringLiteral("volume=%1dB").arg(gain.gainDb, 0, 'f', 2);
    }
    // The limiter sees sample peaks only; at four times the rate (twice from 96 kHz) they are the true
    // peaks BS.1770 measures, so it holds the ceiling between the samples too.
    const unsigned long rate = shape.sampleRate;
    // 48 kHz runs at 192 kHz and 96 kHz runs at 192 kHz; an unknown rate (0) or 192 kHz and above
    // is limited as it is.
    const int factor = rate == 0 ? 1 : rate < 96000 ? 4 : rate < 192000 ? 2 : 1;
    // A little under the ceiling: going back to the output's rate rings a little past the limit.
    const double limit = std::pow(10.0, (ceilingDbtp - limiterMargin) / 20);
    const QString limiter =
        QStringLiteral("alimiter=limit=%1:level=false:latency=true").arg(limit, 0, 'f', 6);
    if (factor > 1)
        gain.filter +=
            QStringLiteral(",aresample=%1,%2,aresample=%3").arg(rate * factor).arg(limiter).arg(rate);
    else
        gain.filter += QLatin1Char(',') + limiter;
    return gain;
}

double typicalLoss(std::vector<double> seen)
{
    if (seen.empty())
        return 0;
    // The vector is a copy, so reordering it leaves the caller's values alone. For an even count
    // this takes the upper middle: {0.3, 0.4, 0.5, 6.0} gives 0.5 as the median and 0.4 as the
    // mean.
    const auto middle = seen.begin() + std::ptrdiff_t(seen.size() / 2);
    std::nth_element(seen.begin(), middle, seen.end());
    const double median = *middle;
    double sum = 0;
    int count = 0;
    for (double loss : seen) {
        if (std::abs(loss - median) <= 0.5) {
            sum += loss;
            ++count;
        }
    }
    // The median always counts itself, so count is at least 1 here.
    return sum / count;
}

double toDb(double linear)
{
    // 0.5 gives -6.02; zero or negative gives minus infinity.
    return linear > 0 ? 20 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

QString lufsText(double lufs)
{
    return std::isfinite(lufs) ? QStringLiteral("%1 LUFS").arg(lufs, 0, 'f', 2) : QStringLiteral("-inf LUFS");
}

QString measureText(const LoudnessMeter &meter, const LoudnessMeter *truePeak)
{
    if (!meter.hasPeak())
        return lufsText(meter.integrated());
    // Integrated loudness and range come from meter; the peak, and whether it is a true peak, come
    // from truePeak when one is given.
    const LoudnessMeter &peaks = truePeak ? *truePeak : meter;
    const double peak = toDb(peaks.peak());
    const QString peakText = !std::isfinite(peak) ? QStringLiteral("-inf") : QString::number(peak, 'f', 2);
    return QStringLiteral("%1, range %2 LU, %3")
        .arg(lufsText(meter.integrated()))
        .arg(meter.range(), 0, 'f', 1)
        .arg(peaks.peakIsTrue() ? QStringLiteral("true peak %1 dBTP").arg(peakText)
                                : QStringLiteral("sample peak %1 dBFS").arg(peakText));
}

} // namespace LoudnessPlan
