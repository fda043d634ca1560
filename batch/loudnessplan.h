#pragma once

#include "convert/loudness.h"

#include <QString>

#include <optional>
#include <vector>

// What the batch does about loudness, decided per output: where it is measured, the gain a normalised
// output gets, and the texts that tell a person.
namespace LoudnessPlan {

struct Shape
{
    unsigned channels = 0;
    unsigned long sampleRate = 0;
    bool known() const { return channels > 0 && sampleRate > 0; }
};

// The channels and rate the encoder gets: the options' own "-ac"/"-ar", else the stream's.
Shape encoderShape(const QString &options, int channels, int sampleRate);

// Whether the output decodes to the very samples the encoder was given, so that measuring them beside
// the encoder is measuring the output: a copy, or a lossless format. A lossy encoder shifts the level
// by up to half a decibel at common bitrates, so its output is measured afresh instead.
bool measuredWhileConverting(bool copied, const QString &extension);

// The gain and the limiting that bring a measure to the target with its true peak under the ceiling.
struct Gain
{
    double gainDb = 0;
    double limitDb = 0;         // how far the limiter pulls the loudest peaks down; 0: not needed
    bool shortOfTarget = false; // reaching it would take more limiting than sounds right
    QString filter;             // the encoder's filters after any others: "volume=...,..."
};

// Nothing for silence or audio too short to measure: that audio is left as it is. Peaks are limited by
// at most maxLimitDb: a file whose loudness is a few loud moments in quiet (a click in silence) would
// otherwise be crushed, and its gain stops short of the target instead.
constexpr double maxLimitDb = 12;
std::optional<Gain> normalizing(double lufs, double truePeakLinear, double targetLufs, double ceilingDbtp,
                                const Shape &shape);

// How far a normalised output may miss the target before it is encoded again with the difference:
// inside what is promised (0.2 LU, 0.5 LU where peaks were limited), with room for other meters.
constexpr double correctionLimit(bool limited)
{
    return limited ? 0.4 : 0.12;
}

// What an encoder typically takes off the loudness, from what it took off the outputs before: the
// mean of those near their median, so that one file whose highs the encoder cut (a loss of many
// decibels) does not push every later file past its target. 0 before anything was seen.
double typicalLoss(std::vector<double> seen);

// A converted output's log line: "-23.05 LUFS, range 4.3 LU, true peak -1.20 dBTP" (or "sample peak
// -1.35 dBFS" where only the samples' peak was measured).
QString measureText(const LoudnessMeter &meter, const LoudnessMeter *truePeak = nullptr);
// "-23.05 LUFS" or "-inf LUFS".
QString lufsText(double lufs);
double toDb(double linear);

} // namespace LoudnessPlan
