#pragma once

#include "processbackend.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

// The loudness of decoded audio as ITU-R BS.1770-4 and EBU R128 define it, measured by libebur128:
// integrated loudness with its gating, loudness range and true peak. Samples come interleaved as
// 32-bit floats, channels in the encoder's order (for 5.1: FL FR FC LFE BL BR, the LFE left out).
class LoudnessMeter
{
public:
    // True: the peak between the samples too, four times oversampled, which costs as much as the rest
    // of the measure. Samples: the highest sample. None: the integrated loudness alone (no range
    // either), as checking a level needs. TrueOnly: the true peak and nothing else, for a second look
    // at a file whose loudness is known, and only where it passes truePeakFloor times the bound below:
    // only stretches whose samples reach the floor are oversampled (with a floor of 0, every one with
    // sound), and where none of them passes that, the true peak is not known and peakIsTrue() says so.
    enum class Peak
    {
        True,
        Samples,
        None,
        TrueOnly
    };

    LoudnessMeter(unsigned channels, unsigned long sampleRate, Peak peak = Peak::True,
                  float truePeakFloor = 0);
    ~LoudnessMeter();
    LoudnessMeter(LoudnessMeter &&) noexcept;
    LoudnessMeter &operator=(LoudnessMeter &&) noexcept;

    // False when the library refused the format (no channels, a rate it cannot take).
    bool isValid() const;
    // Whole frames only: a trailing part of a frame is kept for the next call.
    void add(const float *samples, std::size_t frames);

    // LUFS; minus infinity for digital silence and for audio shorter than one 400 ms block.
    double integrated() const;
    // LU; 0 when there is too little to tell, or not measured.
    double range() const;
    // The highest peak of any channel, linear (1.0 is full scale): the true peak where peakIsTrue(), else
    // the samples'. After the last add().
    double peak() const;
    bool peakIsTrue() const;
    bool hasPeak() const { return m_peak != Peak::None; }
    // The most the true peak can be: itself where known.
    double truePeakAtMost() const;

    // How far above the highest sample the library's true peak of audio at this rate can lie, as a
    // factor: where even that stays under a ceiling, the true peak need not be measured. Its
    // oversampling filter gives this bound; where the library answers otherwise, a looser one that
    // holds for any filter.
    static double truePeakBound(unsigned long sampleRate);

    // Several measures as one programme, as if their audio were played one after another: an album's
    // loudness is not the average of its tracks'.
    static double integratedOf(const std::vector<const LoudnessMeter *> &meters);

private:
    struct State; // the library's
    std::unique_ptr<State> m_state;
    struct Stretches; // the oversampled stretches of a measure with a floor
    std::unique_ptr<Stretches> m_stretches;
    unsigned m_channels = 0;
    unsigned long m_sampleRate = 0;
    Peak m_peak = Peak::True;
    float m_samplePeak = 0; // kept here: the library's costs a third of its whole measure
};

// A stretch of a stream in frames from its start, such as one chapter: [first, end), end -1 for all.
struct FrameRange
{
    qint64 first = 0;
    qint64 end = -1;
};

// One decoded stream an encoder writes beside its outputs, and the stretches of it measured apart.
struct MeasureRequest
{
    QString stream; // the encoder's specifier after "0:", "a:0" or "2"
    unsigned channels = 0;
    unsigned long sampleRate = 0;
    std::vector<FrameRange> ranges{FrameRange()};
    LoudnessMeter::Peak peak = LoudnessMeter::Peak::True;
    float truePeakFloor = 0;
};

// The encoder's output that writes the request's stream to its descriptor: the channels and rate the
// measure expects are asked for, so the samples are what the reader thinks they are.
QString measureOutputText(const MeasureRequest &request, int descriptor);

// The frames of a time span at a rate: where a chapter's piece starts or ends.
qint64 frameAt(qint64 msecs, unsigned long sampleRate);

// Adds frames that start at frame position of the stream to the meter of each range they fall in,
// meters in the request's range order.
void addToRanges(std::vector<LoudnessMeter> &meters, const MeasureRequest &request, qint64 position,
                 const float *samples, qint64 frames);

// Reads interleaved 32-bit floats from a pipe until its writer closes it, as an encoder writes its
// decoded audio to pipe:3, and measures each range of them. Blocks: meant for a thread of its own
// beside the encoder.
std::vector<LoudnessMeter> measurePipe(ProcessBackend::Handle readEnd, const MeasureRequest &request);
LoudnessMeter measurePipe(ProcessBackend::Handle readEnd, unsigned channels, unsigned long sampleRate);

// ReplayGain 2.0 values and their texts, each format's way of writing them.
namespace ReplayGain {

// The loudness every track is levelled to.
constexpr double referenceLufs = -18.0;

// The gain that brings a track of that loudness to the reference, in dB.
double gainFor(double lufs);
// "-7.89 dB": two decimals, an ASCII minus, as the tags' readers expect.
QString gainText(double gainDb);
// "0.988831": the linear peak with six decimals.
QString peakText(double linearPeak);
// Opus's R128_TRACK_GAIN and R128_ALBUM_GAIN: Q7.8 fixed point relative to -23 LUFS (RFC 7845),
// kept within a signed 16-bit number.
int r128Gain(double lufs);

} // namespace ReplayGain
