#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

struct LoudnessMeter::State
{
    explicit State(ebur128_state *state) : handle(state) {}
    ~State() { ebur128_destroy(&handle); }
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    ebur128_state *handle;
};

// The library's true peak of the stretches of a stream whose samples reach a floor, each oversampled
// with enough of the samples around it that every value is the one a measure of the whole stream gives
// there. A stretch under the floor cannot hold a true peak above floor times the bound.
struct LoudnessMeter::Stretches
{
    static constexpr std::size_t frames = 1024; // a stretch
    static constexpr std::size_t before = 64;   // more than the interpolator holds at any rate
    static constexpr std::size_t after = 32;    // more than it lags

    Stretches(unsigned channels, unsigned long sampleRate, float floor)
        : channels(channels), floor(floor), state(ebur128_init(channels, sampleRate, EBUR128_MODE_TRUE_PEAK))
    {
        current.reserve((before + frames) * channels);
    }
    ~Stretches()
    {
        if (state)
            ebur128_destroy(&state);
    }
    Stretches(const Stretches &) = delete;
    Stretches &operator=(const Stretches &) = delete;

    void add(const float *samples, std::size_t count)
    {
        while (count > 0) {
            const std::size_t take = std::min(count, (lead + frames) * channels - current.size());
            // The stretch waiting for the frames that follow it takes them as they come.
            if (waiting) {
                const std::size_t wanted = std::min(take, after * channels - tail.size());
                tail.insert(tail.end(), samples, samples + wanted);
                if (tail.size() == after * channels)
                    oversample();
            }
            current.insert(current.end(), samples, samples + take);
            samples += take;
            count -= take;
            if (current.size() == (lead + frames) * channels)
                endStretch();
        }
    }
    void finish()
    {
        if (waiting)
            oversample();
        if (current.size() > lead * channels)
            endStretch();
        if (waiting)
            oversample();
        finished = true;
    }

    void endStretch()
    {
        float highest = 0;
        for (std::size_t i = lead * channels; i < current.size(); ++i)
            highest = std::max(highest, std::abs(current[i]));
        if (highest >= floor) {
            pending = current;
            pendingLead = lead;
            waiting = true;
            tail.clear();
        }
        // What comes before the next stretch: the end of this one.
        const std::size_t keep = std::min(before * channels, current.size());
        current.erase(current.begin(), current.end() - std::ptrdiff_t(keep));
        lead = keep / channels;
    }
    void oversample()
    {
        waiting = false;
        if (!state)
            return;
        // The frames before replace what the interpolator held; only the values from the stretch on count.
        if (pendingLead > 0)
            ebur128_add_frames_float(state, pending.data(), pendingLead);
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(pendingLead * channels));
        pending.insert(pending.end(), tail.begin(), tail.end());
        tail.clear();
        if (pending.empty())
            return;
        ebur128_add_frames_float(state, pending.data(), pending.size() / channels);
        for (unsigned c = 0; c < channels; ++c) {
            double value = 0;
            if (ebur128_prev_true_peak(state, c, &value) == EBUR128_SUCCESS)
                peak = std::max(peak, value);
        }
    }

    unsigned channels;
    float floor;
    ebur128_state *state;
    std::vector<float> current; // the frames before a stretch, then the stretch so far
    std::size_t lead = 0;       // frames before in current
    std::vector<float> pending; // a stretch reaching the floor, waiting for the frames after it
    std::size_t pendingLead = 0;
    std::vector<float> tail; // the frames after it so far
    bool waiting = false;
    bool finished = false;
    double peak = 0;
};

LoudnessMeter::LoudnessMeter(unsigned channels, unsigned long sampleRate, Peak peak, float truePeakFloor)
    : m_channels(channels), m_sampleRate(sampleRate), m_peak(peak)
{
    if (channels == 0 || sampleRate == 0)
        return;
    if (peak == Peak::TrueOnly) {
        m_stretches = std::make_unique<Stretches>(channels, sampleRate,
                                                  std::max(truePeakFloor, std::numeric_limits<float>::min()));
        return;
    }
    int modes = EBUR128_MODE_I;
    if (peak != Peak::None)
        modes |= EBUR128_MODE_LRA;
    if (peak == Peak::True)
        modes |= EBUR128_MODE_TRUE_PEAK;
    if (ebur128_state *state = ebur128_init(channels, sampleRate, modes))
        m_state = std::make_unique<State>(state);
}

bool LoudnessMeter::isValid() const
{
    return m_state || (m_stretches && m_stretches->state);
}

LoudnessMeter::~LoudnessMeter() = default;
LoudnessMeter::LoudnessMeter(LoudnessMeter &&) noexcept = default;
LoudnessMeter &LoudnessMeter::operator=(LoudnessMeter &&) noexcept = default;

void LoudnessMeter::add(const float *samples, std::size_t frames)
{
    if (!isValid() || frames == 0)
        return;
    if (m_state)
        ebur128_add_frames_float(m_state->handle, samples, frames);
    if (m_stretches)
        m_stretches->add(samples, frames * m_channels);
    if (m_peak == Peak::Samples || m_stretches) {
        float highest = m_samplePeak;
        for (std::size_t i = 0, n = frames * m_channels; i < n; ++i)
            highest = std::max(highest, std::abs(samples[i]));
        m_samplePeak = highest;
    }
}

double LoudnessMeter::integrated() const
{
    double lufs = -std::numeric_limits<double>::infinity();
    if (!m_state || ebur128_loudness_global(m_state->handle, &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return lufs;
}

double LoudnessMeter::range() const
{
    double lu = 0;
    if (!m_state || m_peak == Peak::None || ebur128_loudness_range(m_state->handle, &lu) != EBUR128_SUCCESS ||
        !std::isfinite(lu))
        return 0;
    return lu;
}

double LoudnessMeter::peak() const
{
    if (m_stretches) {
        return peakIsTrue() ? std::max(m_stretches->peak, double(m_samplePeak)) : m_samplePeak;
    }
    if (m_peak != Peak::True)
        return m_samplePeak;
    double highest = 0;
    for (unsigned c = 0; m_state && c < m_channels; ++c) {
        double peak = 0;
        if (ebur128_true_peak(m_state->handle, c, &peak) == EBUR128_SUCCESS)
            highest = std::max(highest, peak);
    }
    return highest;
}

bool LoudnessMeter::peakIsTrue() const
{
    if (m_peak != Peak::True && m_peak != Peak::TrueOnly)
        return false;
    if (!m_stretches)
        return true;
    if (!m_stretches->finished)
        m_stretches->finish();
    return m_stretches->peak >= double(m_stretches->floor) * truePeakBound(m_sampleRate);
}

double LoudnessMeter::truePeakAtMost() const
{
    const double highest = peak();
    if (peakIsTrue())
        return highest;
    const double bound = truePeakBound(m_sampleRate);
    if (m_stretches)
        return std::max(m_stretches->peak, double(std::min(m_samplePeak, m_stretches->floor)) * bound);
    return highest * bound;
}

namespace {

// The library's true peak of samples fed one frame at a time: the highest of the oversampled values of
// each frame, and overall.
struct PeakProbe
{
    explicit PeakProbe(unsigned long sampleRate) : state(ebur128_init(1, sampleRate, EBUR128_MODE_TRUE_PEAK))
    {}
    ~PeakProbe()
    {
        if (state)
            ebur128_destroy(&state);
    }
    PeakProbe(const PeakProbe &) = delete;
    PeakProbe &operator=(const PeakProbe &) = delete;
    double feed(float sample)
    {
        double peak = 0;
        ebur128_add_frames_float(state, &sample, 1);
        ebur128_prev_true_peak(state, 0, &peak);
        return peak;
    }
    double overall() const
    {
        double peak = 0;
        ebur128_true_peak(state, 0, &peak);
        return peak;
    }
    ebur128_state *state;
};

double computeTruePeakBound(unsigned long sampleRate)
{
    constexpr double infinite = std::numeric_limits<double>::infinity();
    // The library's interpolator: a Hann-windowed sinc of 49 taps, one phase per step of oversampling.
    const unsigned factor = sampleRate < 96000 ? 4 : sampleRate < 192000 ? 2 : 1;
    if (factor == 1)
        return 1;
    constexpr unsigned taps = 49;
    std::vector<double> coefficients(taps);
    std::vector<double> sums(factor, 0.0);
    for (unsigned j = 0; j < taps; ++j) {
        const double m = double(j) - (taps - 1) / 2.0;
        double c = std::abs(m) > 1e-6
                       ? std::sin(m * std::numbers::pi / factor) / (m * std::numbers::pi / factor)
                       : 1.0;
        c *= 0.5 * (1 - std::cos(2 * std::numbers::pi * j / (taps - 1)));
        coefficients[j] = c;
        sums[j % factor] += std::abs(c);
    }
    const unsigned worst = unsigned(std::max_element(sums.begin(), sums.end()) - sums.begin());
    // The samples that drive that phase to its bound, oldest first; the library must reach it exactly.
    const unsigned delay = (taps + factor - 1) / factor;
    std::vector<float> signs(delay, 0.0f);
    for (unsigned j = worst; j < taps; j += factor)
        signs[delay - 1 - j / factor] = coefficients[j] < 0 ? -1.0f : 1.0f;
    PeakProbe probe(sampleRate);
    if (!probe.state)
        return infinite;
    for (float s : signs)
        probe.feed(s);
    if (std::abs(probe.overall() - sums[worst]) < 1e-4)
        return sums[worst];
    // Another filter: the highest value each earlier sample can add, summed over an impulse's response.
    PeakProbe impulse(sampleRate);
    double bound = impulse.feed(1.0f);
    for (unsigned i = 0; i < 4 * taps; ++i)
        bound += impulse.feed(0.0f);
    return bound >= 1 ? bound : infinite;
}

} // namespace

double LoudnessMeter::truePeakBound(unsigned long sampleRate)
{
    static const double at4 = computeTruePeakBound(48000);
    static const double at2 = computeTruePeakBound(96000);
    return sampleRate == 0       ? std::numeric_limits<double>::infinity()
           : sampleRate < 96000  ? at4
           : sampleRate < 192000 ? at2
                                 : 1.0;
}

double LoudnessMeter::integratedOf(const std::vector<const LoudnessMeter *> &meters)
{
    std::vector<ebur128_state *> states;
    for (const LoudnessMeter *m : meters) {
        if (m && m->m_state)
            states.push_back(m->m_state->handle);
    }
    double lufs = -std::numeric_limits<double>::infinity();
    if (states.empty() ||
        ebur128_loudness_global_multiple(states.data(), states.size(), &lufs) != EBUR128_SUCCESS)
        return -std::numeric_limits<double>::infinity();
    return lufs;
}

QString measureOutputText(const MeasureRequest &request, int descriptor)
{
    // "-xerror": sound the decoder had to guess at has no loudness worth telling.
    return QStringLiteral("-xerror -map 0:%1 -vn -sn -dn -ac %2 -ar %3 -c:a pcm_f32le -f f32le pipe:%4")
        .arg(request.stream)
        .arg(request.channels)
        .arg(request.sampleRate)
        .arg(descriptor);
}

qint64 frameAt(qint64 msecs, unsigned long sampleRate)
{
    return msecs < 0 ? -1 : qint64(std::llround(double(msecs) * double(sampleRate) / 1000.0));
}

void addToRanges(std::vector<LoudnessMeter> &meters, const MeasureRequest &request, qint64 position,
                 const float *samples, qint64 frames)
{
    for (std::size_t i = 0; i < meters.size() && i < request.ranges.size(); ++i) {
        const FrameRange &r = request.ranges[i];
        const qint64 from = std::max(position, r.first);
        const qint64 to = r.end < 0 ? position + frames : std::min(position + frames, r.end);
        if (to > from)
            meters[i].add(samples + (from - position) * request.channels, std::size_t(to - from));
    }
}

std::vector<LoudnessMeter> measurePipe(ProcessBackend::Handle readEnd, const MeasureRequest &request)
{
    std::vector<LoudnessMeter> meters;
    for (std::size_t i = 0; i < request.ranges.size(); ++i)
        meters.emplace_back(request.channels, request.sampleRate, request.peak);
    const unsigned channels = request.channels;
    const std::size_t frameBytes = sizeof(float) * std::max(1u, channels);
    // A whole number of frames; a read may end inside one, whose bytes wait for the next.
    constexpr std::size_t framesPerRead = 4096;
    std::vector<char> buffer(frameBytes * framesPerRead);
    std::vector<float> samples(framesPerRead * std::max(1u, channels)); // aligned for the library
    std::size_t held = 0;
    qint64 position = 0; // frames read before this block
    // Read to the end even when nothing can be measured: a writer must never block on a full pipe.
    for (;;) {
        const qint32 n =
            ProcessBackend::readHandle(readEnd, buffer.data() + held, qint32(buffer.size() - held));
        if (n <= 0)
            break;
        held += std::size_t(n);
        const std::size_t frames = held / frameBytes;
        std::memcpy(samples.data(), buffer.data(), frames * frameBytes);
        addToRanges(meters, request, position, samples.data(), qint64(frames));
        position += qint64(frames);
        held -= frames * frameBytes;
        std::memmove(buffer.data(), buffer.data() + frames * frameBytes, held);
    }
    return meters;
}

LoudnessMeter measurePipe(ProcessBackend::Handle readEnd, unsigned channels, unsigned long sampleRate)
{
    MeasureRequest request;
    request.channels = channels;
    request.sampleRate = sampleRate;
    return std::move(measurePipe(readEnd, request).front());
}

namespace ReplayGain {

double gainFor(double lufs)
{
    return referenceLufs - lufs;
}

QString gainText(double gainDb)
{
    // Rounded first, so that a gain of -0.004 dB is not written "-0.00 dB".
    const double rounded = std::round(gainDb * 100) / 100;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2) + QStringLiteral(" dB");
}

QString peakText(double linearPeak)
{
    return QString::number(std::max(0.0, linearPeak), 'f', 6);
}

int r128Gain(double lufs)
{
    const double q78 = std::round((-23.0 - lufs) * 256);
    return int(std::clamp(q78, -32768.0, 32767.0));
}

} // namespace ReplayGain
