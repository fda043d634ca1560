// Loudness: measured beside the encoder or from the decoded output, written as ReplayGain tags into
// the temporary outputs before their check, or used to normalise them; albums tagged at the end.
#include "batchengine.h"

#include "batchjob.h"
#include "conversionqueue.h"
#include "gaintags.h"
#include "loudnessplan.h"
#include "outputfile.h"

#include "convert/commandline.h"
#include "convert/decodemeasure.h"
#include "convert/pipeconvert.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cmath>
#include <thread>

using namespace BatchStatus;

namespace {

// The encoder's demuxer for a container it wrote: a temporary name does not tell it.
QString demuxerFor(const QString &muxer)
{
    if (muxer == QLatin1String("ipod"))
        return QStringLiteral("mov");
    if (muxer == QLatin1String("opus"))
        return QStringLiteral("ogg");
    return muxer;
}

struct Measured
{
    double lufs = -std::numeric_limits<double>::infinity();
    double peak = 0;
    bool truePeak = true;
};

Measured wholeOf(const std::vector<std::shared_ptr<const LoudnessMeter>> &meters)
{
    std::vector<const LoudnessMeter *> valid;
    Measured m;
    for (const auto &meter : meters) {
        if (meter && meter->isValid()) {
            valid.push_back(meter.get());
            m.peak = std::max(m.peak, meter->peak());
            m.truePeak = m.truePeak && meter->peakIsTrue();
        }
    }
    if (!valid.empty())
        m.lufs = LoudnessMeter::integratedOf(valid);
    return m;
}

// What a worker needs to measure and tag a job's temporary outputs after the encoder has ended.
struct TagWork
{
    struct Target
    {
        QString temporary;
        QString extension;
        QString demuxer;
        QString label;             // the output's name, when the source has several
        int slot = -1;             // its measure among those taken beside the encoder; -1: decode it
        MeasureRequest fromOutput; // when decoded
    };
    std::vector<Target> targets;
    bool album = false;      // the pieces of one video: each gets the whole's album gain
    bool normalised = false; // only measured afresh, for the log
    std::shared_ptr<BatchEngine::LoudnessOutcome> outcome;
};

QString measureAndTag(const TagWork &work, std::vector<LoudnessMeter> &measured)
{
    auto &outcome = *work.outcome;
    outcome.meters.assign(work.targets.size(), nullptr);
    for (std::size_t i = 0; i < work.targets.size(); ++i) {
        const TagWork::Target &t = work.targets[i];
        if (t.slot >= 0 && t.slot < int(measured.size())) {
            outcome.meters[i] = std::make_shared<LoudnessMeter>(std::move(measured[std::size_t(t.slot)]));
            continue;
        }
        if (!t.fromOutput.channels) {
            outcome.log << t.label + QStringLiteral("loudness not measured: the channels are not known");
            continue;
        }
        FileMeasure m = decodeAndMeasure(t.temporary, t.fromOutput, t.demuxer);
        if (!m.failure.isEmpty() || m.meters.empty()) {
            outcome.log << t.label + QStringLiteral("loudness not measured: ") + m.failure;
            continue;
        }
        outcome.meters[i] = std::make_shared<LoudnessMeter>(std::move(m.meters.front()));
    }
    if (work.normalised) {
        for (std::size_t i = 0; i < work.targets.size(); ++i) {
            if (outcome.meters[i])
                outcome.log << work.targets[i].label + QStringLiteral("the output measures ") +
                                   LoudnessPlan::measureText(*outcome.meters[i]);
        }
        return QString();
    }
    const Measured album = wholeOf(outcome.meters);
    for (std::size_t i = 0; i < work.targets.size(); ++i) {
        const TagWork::Target &t = work.targets[i];
        const LoudnessMeter *meter = outcome.meters[i].get();
        if (!meter)
            continue;
        outcome.log << t.label + QStringLiteral("loudness ") + LoudnessPlan::measureText(*meter);
        const double lufs = meter->integrated();
        if (!std::isfinite(lufs)) {
            outcome.log << t.label +
                               QStringLiteral("no ReplayGain tags: silent, or shorter than one 400 ms block");
            continue;
        }
        GainTags tags{lufs, meter->peak(), std::nullopt, std::nullopt};
        if (work.album && std::isfinite(album.lufs)) {
            tags.albumLufs = album.lufs;
            tags.albumPeak = album.peak;
        }
        QString why;
        if (!GainTagWriter::write(t.temporary, t.extension, tags, &why)) {
            outcome.log << t.label + QStringLiteral("no ReplayGain tags: ") + why;
            continue;
        }
        QString text = t.label + QStringLiteral("track gain ") +
                       ReplayGain::gainText(ReplayGain::gainFor(lufs)) + QStringLiteral(", peak ") +
                       ReplayGain::peakText(tags.trackPeak);
        if (tags.albumLufs)
            text += QStringLiteral("; album gain ") +
                    ReplayGain::gainText(ReplayGain::gainFor(*tags.albumLufs)) + QStringLiteral(", peak ") +
                    ReplayGain::peakText(*tags.albumPeak);
        outcome.log << text + QStringLiteral(" tagged");
    }
    return QString();
}

} // namespace

BatchEngine::MeasurePlan BatchEngine::measurePlanFor(const SourceAudio &source,
                                                     const std::vector<Piece> &pieces,
                                                     bool losslessOnly) const
{
    MeasurePlan plan;
    plan.slots.assign(pieces.size(), -1);
    std::vector<std::vector<int>> pieceOfRange; // per request, the piece of each range
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece &p = pieces[i];
        const SourceAudio stream = source.withStream(p.piece.stream);
        const LoudnessPlan::Shape shape =
            LoudnessPlan::encoderShape(p.plan.options, stream.channels, stream.sampleRate);
        plan.shapes.push_back(shape);
        if (!shape.known() ||
            (losslessOnly && !LoudnessPlan::measuredWhileConverting(p.plan.copied, p.plan.extension)))
            continue;
        const QString specifier =
            stream.streamSpecifier().isEmpty() ? QStringLiteral("a:0") : stream.streamSpecifier();
        const FrameRange range =
            p.piece.chapter > 0
                ? FrameRange{frameAt(p.piece.startMs, shape.sampleRate),
                             p.piece.endMs < 0 ? -1 : frameAt(p.piece.endMs, shape.sampleRate)}
                : FrameRange{};
        auto request = std::find_if(plan.requests.begin(), plan.requests.end(), [&](const MeasureRequest &r) {
            return r.stream == specifier && r.channels == shape.channels && r.sampleRate == shape.sampleRate;
        });
        if (request == plan.requests.end()) {
            // The rest are measured from their outputs, or not at all when normalising.
            if (int(plan.requests.size()) >= ProcessBackend::maxExtraOutputs)
                continue;
            plan.requests.push_back(
                {specifier, shape.channels, shape.sampleRate, {}, LoudnessMeter::Peak::True});
            pieceOfRange.emplace_back();
            request = plan.requests.end() - 1;
        }
        request->ranges.push_back(range);
        pieceOfRange[std::size_t(request - plan.requests.begin())].push_back(int(i));
    }
    int slot = 0;
    for (const auto &ranges : pieceOfRange) {
        for (int piece : ranges)
            plan.slots[std::size_t(piece)] = slot++;
    }
    return plan;
}

QString BatchEngine::measureArguments(const MeasurePlan &plan)
{
    QStringList outputs;
    for (std::size_t k = 0; k < plan.requests.size(); ++k)
        outputs << measureOutputText(plan.requests[k], 3 + int(k));
    return outputs.join(QLatin1Char(' '));
}

void BatchEngine::prepareTags(Job &job, const SourceAudio &source, const std::vector<Piece> &pieces,
                              QString *arguments)
{
    const MeasurePlan plan = measurePlanFor(source, pieces, true);
    if (!plan.requests.empty())
        *arguments += QLatin1Char(' ') + measureArguments(plan);
    job.converter->Measures = plan.requests;
    setOutputCheck(job, plan, pieces, false);
}

void BatchEngine::setOutputCheck(Job &job, const MeasurePlan &plan, const std::vector<Piece> &pieces,
                                 bool normalised)
{
    TagWork work;
    work.outcome = job.loudness.outcome;
    work.normalised = normalised;
    work.album =
        std::any_of(pieces.cbegin(), pieces.cend(), [](const Piece &p) { return p.piece.chapter > 0; });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        TagWork::Target t;
        t.temporary = job.outputs[i].temporary;
        t.extension = pieces[i].plan.extension;
        t.demuxer = demuxerFor(pieces[i].plan.muxer);
        if (pieces.size() > 1)
            t.label = QFileInfo(job.outputs[i].planned.outfile).fileName() + QStringLiteral(": ");
        t.slot = normalised ? -1 : plan.slots[i];
        // A sample peak, as ReplayGain's peak is: the true peak's oversampling costs as much as the decode
        // and the rest of the measure together, and this one runs after the encoder, not beside it. A
        // normalised output's level is all its check needs. At the rate it decodes at: an Opus file is
        // 48 kHz whatever went in, and resampling it to measure would cost more than the decode.
        t.fromOutput = {QStringLiteral("a:0"),
                        plan.shapes[i].channels,
                        0,
                        {FrameRange()},
                        normalised ? LoudnessMeter::Peak::None : LoudnessMeter::Peak::Samples};
        work.targets.push_back(t);
    }
    job.converter->Verify = [work](std::vector<LoudnessMeter> &measured) {
        return measureAndTag(work, measured);
    };
}

void BatchEngine::startMeasuring(Job &job, LoudnessPending pending)
{
    // Measured as the encoding will get it: the shape of the plan that re-encodes.
    std::vector<Piece> encoded = pending.pieces;
    for (Piece &p : encoded) {
        p.plan = Encoding::reencodedPlan(pending.settings, pending.source.withStream(p.piece.stream),
                                         p.piece.chapter > 0);
        pending.encoded.push_back(p.plan);
    }
    const MeasurePlan plan = measurePlanFor(pending.source, encoded, false);
    job.loudness.pending = std::make_shared<const LoudnessPending>(std::move(pending));
    job.loudness.measureSlots = plan.slots;
    // A source whose channels and rate are unknown cannot be measured: converted as it is, and said so.
    if (plan.requests.empty()) {
        job.commandLine.clear();
        startNormalised(job);
        return;
    }
    // The samples' peak first: the true peak costs more than the rest of the measure together, and only
    // a file brought near the ceiling needs it.
    job.loudness.sourceRequests = plan.requests;
    measureSource(job, -1);
}

void BatchEngine::measureSource(Job &job, float truePeakFloor)
{
    const bool truePeak = truePeakFloor >= 0;
    job.loudness.measuring = true;
    job.loudness.truePeaks += truePeak ? 1 : 0;
    const auto outcome = job.loudness.outcome;
    TPipeConvert *conv = job.converter;
    conv->Measures = job.loudness.sourceRequests;
    for (MeasureRequest &r : conv->Measures) {
        r.peak = truePeak ? LoudnessMeter::Peak::TrueOnly : LoudnessMeter::Peak::Samples;
        r.truePeakFloor = std::max(truePeakFloor, 0.0f);
    }
    conv->Verify = [outcome](std::vector<LoudnessMeter> &measured) {
        outcome->meters.clear();
        for (LoudnessMeter &m : measured)
            outcome->meters.push_back(std::make_shared<LoudnessMeter>(std::move(m)));
        return QString();
    };
    // Decoded in this process: an encoder started only to decode would cost more than the decode.
    QStringList measured;
    for (const MeasureRequest &r : conv->Measures)
        measured << QStringLiteral("stream %1 as %2 channels at %3 Hz")
                        .arg(r.stream)
                        .arg(r.channels)
                        .arg(r.sampleRate);
    if (!truePeak)
        job.commandLine = QStringLiteral("measured first: ") + measured.join(QStringLiteral(", "));
    else
        job.commandLine +=
            QStringLiteral("\n\nmeasured again with the true peak, which decides the limiting");
    conv->setStallTimeout(0);
    conv->StartMeasuring(job.input);
}

namespace {
// What the encoder of an output changes of its level depends on its codec and bitrate.
QString encoderKey(const Encoding::Plan &plan)
{
    return plan.extension + QLatin1Char(' ') + plan.options;
}
} // namespace

void BatchEngine::startNormalised(Job &job)
{
    Loudness &l = job.loudness;
    const LoudnessPending &pending = *l.pending;
    const config &c = pending.settings;
    std::vector<Piece> pieces = pending.pieces;
    const std::size_t count = pieces.size();
    // A measure of the source that just ended replaces the one before; a second look gives the true
    // peaks alone, the loudness staying the first measure's.
    if (l.measuring) {
        auto measured = std::exchange(l.outcome->meters, {});
        if (l.truePeaks > 0) {
            l.peakMeters = std::move(measured);
        } else {
            l.sourceMeters = std::move(measured);
            l.peakMeters.clear();
        }
        const Measured whole = wholeOf(l.sourceMeters);
        const Measured peaks = wholeOf(l.peakMeters);
        const bool truePeaks = !l.peakMeters.empty() && peaks.truePeak;
        if (std::isfinite(whole.lufs))
            l.source = LoudnessFigures{whole.lufs, LoudnessPlan::toDb(truePeaks ? peaks.peak : whole.peak),
                                       truePeaks};
    }
    const auto slotOf = [&](std::size_t i, const std::vector<std::shared_ptr<const LoudnessMeter>> &meters) {
        const int slot = l.measureSlots[i];
        return slot >= 0 && slot < int(meters.size()) ? meters[std::size_t(slot)].get() : nullptr;
    };
    const auto sourceMeter = [&](std::size_t i) { return slotOf(i, l.sourceMeters); };
    // Its true peak where a second look told it.
    const auto truePeakMeter = [&](std::size_t i) -> const LoudnessMeter * {
        const LoudnessMeter *meter = slotOf(i, l.peakMeters);
        return meter && meter->peakIsTrue() ? meter : nullptr;
    };
    const auto shapeOf = [&](std::size_t i) {
        const SourceAudio stream = pending.source.withStream(pieces[i].piece.stream);
        return LoudnessPlan::encoderShape(pending.encoded[i].options, stream.channels, stream.sampleRate);
    };
    // Where the true peak was not measured, the most it can be: under the ceiling, it changes nothing.
    const auto gainFor = [&](std::size_t i, const LoudnessMeter &meter) {
        double peak = meter.truePeakAtMost();
        if (const LoudnessMeter *second = slotOf(i, l.peakMeters))
            peak = std::min(peak, second->truePeakAtMost());
        return LoudnessPlan::normalizing(meter.integrated(), peak, c.loudnesstarget + l.adjustDb[i],
                                         c.peakceiling, shapeOf(i));
    };
    if (l.adjustDb.size() != count) {
        l.adjustDb.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            // What this encoder lost on the files before: made good from the start, so that most
            // files need no second encoding.
            const auto seen = m_encoderLoss.find(encoderKey(pending.encoded[i]));
            if (seen != m_encoderLoss.end())
                l.adjustDb[i] = LoudnessPlan::typicalLoss(seen->second);
        }
    }
    // Also before an encoding again with more gain: only the true peak may decide to limit. It is
    // measured where the samples come within the most the true peak can be over them of the level
    // that would pass the ceiling (a little under it); a second time everywhere, should that not tell.
    float floor = -1;
    for (std::size_t i = 0; i < count && l.truePeaks < 2; ++i) {
        const LoudnessMeter *meter = sourceMeter(i);
        const auto gain = meter ? gainFor(i, *meter) : std::nullopt;
        if (!gain || gain->limitDb <= 0 || truePeakMeter(i))
            continue;
        const double gainDb = c.loudnesstarget + l.adjustDb[i] - meter->integrated();
        const double passing = std::pow(10.0, (c.peakceiling - gainDb) / 20) * 0.99;
        const float wanted =
            l.truePeaks == 0 ? float(passing / LoudnessMeter::truePeakBound(shapeOf(i).sampleRate)) : 0.0f;
        floor = floor < 0 ? wanted : std::min(floor, wanted);
    }
    if (floor >= 0) {
        measureSource(job, floor);
        return;
    }
    ++l.encodes;
    l.appliedDb.assign(count, std::numeric_limits<double>::quiet_NaN());
    l.limited.assign(count, 0);
    l.shortOfTarget.assign(count, 0);
    std::vector<QString> filters(count);
    QStringList log;
    for (std::size_t i = 0; i < count; ++i) {
        Piece &p = pieces[i];
        const QString label =
            count > 1 ? QFileInfo(job.outputs[i].planned.outfile).fileName() + QStringLiteral(": ")
                      : QString();
        const LoudnessMeter *meter = sourceMeter(i);
        if (!meter) {
            log << label + QStringLiteral("not normalised: the loudness could not be measured");
            continue;
        }
        const Encoding::Plan &encoded = pending.encoded[i];
        const std::optional<LoudnessPlan::Gain> gain = gainFor(i, *meter);
        log << label + QStringLiteral("loudness ") + LoudnessPlan::measureText(*meter, truePeakMeter(i));
        if (!gain) {
            log << label + QStringLiteral("left as it is: silent, or shorter than one 400 ms block");
            continue;
        }
        if (p.plan.copied)
            log << label + encoded.note;
        p.plan = encoded;
        filters[i] = gain->filter;
        l.appliedDb[i] = gain->gainDb;
        l.limited[i] = gain->limitDb > 0;
        l.shortOfTarget[i] = gain->shortOfTarget;
        QString text = label + QStringLiteral("gain %1 dB to %2")
                                   .arg(gain->gainDb, 0, 'f', 2)
                                   .arg(LoudnessPlan::lufsText(c.loudnesstarget));
        if (std::abs(l.adjustDb[i]) >= 0.005)
            text += QStringLiteral(" (%1 dB of it for the encoder's own loss)").arg(l.adjustDb[i], 0, 'f', 2);
        if (gain->limitDb > 0)
            text += QStringLiteral(", peaks limited by %1 dB to stay under %2 dBTP")
                        .arg(gain->limitDb, 0, 'f', 2)
                        .arg(c.peakceiling, 0, 'f', 1);
        if (gain->shortOfTarget)
            text += QStringLiteral("; short of the target, which would take limiting the peaks by more than "
                                   "%1 dB")
                        .arg(LoudnessPlan::maxLimitDb, 0, 'f', 0);
        log << text;
    }
    l.measuring = false;
    l.outcome->log = l.corrections + log;
    l.outcome->meters.clear();
    job.copied = std::all_of(pieces.cbegin(), pieces.cend(), [](const Piece &p) { return p.plan.copied; });
    for (std::size_t i = 0; i < count; ++i)
        job.outputs[i].clearsMp3Padding = pieces[i].plan.clearsMp3Padding;
    const QString input = encoderInput(job.input);
    const QString arguments =
        QStringLiteral("-xerror ") + encoderArguments(job, pending.source, pieces, pending.shared, filters);
    job.commandLine += (job.commandLine.isEmpty() ? QString() : QStringLiteral("\n\n")) +
                       encoderCommandLine(m_encoderPath, input, arguments);
    TPipeConvert *conv = job.converter;
    conv->Measures.clear();
    // The check measures each output afresh; its lines follow the gains.
    setOutputCheck(job, measurePlanFor(pending.source, pieces, false), pieces, true);
    conv->setStallTimeout(m_settings.stalltimeout);
    conv->Start(input, m_encoderPath, arguments);
}

bool BatchEngine::correctNormalised(Job &job)
{
    Loudness &l = job.loudness;
    const config &c = l.pending->settings;
    const auto &outputs = l.outcome->meters;
    bool again = false;
    for (std::size_t i = 0; i < l.appliedDb.size() && i < outputs.size(); ++i) {
        const int slot = l.measureSlots[i];
        if (std::isnan(l.appliedDb[i]) || !outputs[i] || slot < 0 || slot >= int(l.sourceMeters.size()))
            continue;
        const double out = outputs[i]->integrated();
        if (!std::isfinite(out))
            continue;
        const double expected = l.sourceMeters[std::size_t(slot)]->integrated() + l.appliedDb[i];
        // Only an unlimited output shows the encoder's loss alone.
        if (!l.limited[i]) {
            // The latest are enough to tell the encoder, and a long batch does not grow the list.
            auto &losses = m_encoderLoss[encoderKey(l.pending->encoded[i])];
            if (losses.size() >= 64)
                losses.erase(losses.begin());
            losses.push_back(expected - out);
        }
        const double off = c.loudnesstarget - out;
        // Limiting takes more off the louder it is asked to make a file, so a limited output may take a
        // third encoding, its gain from the slope of the two before.
        const int allowed = l.limited[i] ? 3 : 2;
        if (l.encodes >= allowed || l.shortOfTarget[i] ||
            std::abs(off) <= LoudnessPlan::correctionLimit(l.limited[i])) {
            continue;
        }
        double slope = 1;
        if (l.lastTry.size() == l.appliedDb.size() && !std::isnan(l.lastTry[i].first) &&
            std::abs(l.appliedDb[i] - l.lastTry[i].first) > 0.01)
            slope = std::clamp((out - l.lastTry[i].second) / (l.appliedDb[i] - l.lastTry[i].first), 0.2, 1.0);
        const double more = off / slope;
        l.lastTry.resize(l.appliedDb.size(), {std::numeric_limits<double>::quiet_NaN(), 0});
        l.lastTry[i] = {l.appliedDb[i], out};
        l.adjustDb[i] += more;
        l.corrections << QStringLiteral("encoding %1 measured %2: encoded again with %3 dB more")
                             .arg(l.encodes)
                             .arg(LoudnessPlan::lufsText(out))
                             .arg(more, 0, 'f', 2);
        again = true;
    }
    if (again)
        startNormalised(job);
    return again;
}

void BatchEngine::finishLoudness(Job &job, ItemResult *result)
{
    const Loudness &l = job.loudness;
    if (l.mode == Options::Loudness::Off)
        return;
    const Measured whole = wholeOf(l.outcome->meters);
    if (l.mode == Options::Loudness::Tags && std::isfinite(whole.lufs))
        result->loudness = LoudnessFigures{whole.lufs, LoudnessPlan::toDb(whole.peak), whole.truePeak};
    if (l.mode == Options::Loudness::Normalize)
        result->loudness = l.source;
    if (l.mode != Options::Loudness::Tags || l.album.isEmpty() || result->status != statusDone)
        return;
    // Pieces of one video are an album already; other outputs wait for their album to be complete.
    if (job.outputs.size() != 1 || !job.madeFolder.isEmpty())
        return;
    const auto &meter = l.outcome->meters.front();
    const QString outfile = job.outputs.front().planned.outfile;
    if (!meter || !std::isfinite(meter->integrated()) ||
        !GainTagWriter::canTag(QFileInfo(outfile).suffix().toLower()))
        return;
    const QFileInfo written(outfile);
    m_albums[QFileInfo(outfile).absolutePath() + QLatin1Char('\n') + l.album].push_back(
        {job.id, outfile, meter, written.size(), written.lastModified()});
}

namespace {

// Rewrites a finished output with its album's gain the way a conversion writes it: a copy under the
// temporary name gets the tags, is checked, and only then replaces the output. A stop or a kill at
// any moment leaves the output either as it was or with the right tags.
QString rewriteWithAlbum(const QString &outfile, const LoudnessMeter &meter, qint64 size,
                         const QDateTime &modified, double albumLufs, double albumPeak)
{
    const QFileInfo now(outfile);
    if (!now.isFile() || now.isSymLink() || now.size() != size || now.lastModified() != modified)
        return QStringLiteral("no album tags: the file changed after it was converted");
    const QString temporary = OutputFile::temporaryNameFor(outfile, QCoreApplication::applicationPid());
    QFile::remove(temporary);
    QString why;
    if (!QFile::copy(outfile, temporary)) {
        why = QStringLiteral("no album tags: the file could not be copied");
    } else {
        const GainTags tags{meter.integrated(), meter.peak(), albumLufs, albumPeak};
        if (!GainTagWriter::write(temporary, now.suffix().toLower(), tags, &why))
            why = QStringLiteral("no album tags: ") + why;
        else if (const QString problem = OutputFile::problemWith(temporary); !problem.isEmpty())
            why = QStringLiteral("no album tags: ") + problem;
        else if (OutputFile::commit(temporary, outfile, true, &why) != OutputFile::Commit::Done)
            why = QStringLiteral("no album tags: ") + why;
    }
    // After a commit the replaced file is found here; after a failure the copy.
    QFile::remove(temporary);
    if (!why.isEmpty())
        return why;
    return QStringLiteral("album gain ") + ReplayGain::gainText(ReplayGain::gainFor(albumLufs)) +
           QStringLiteral(", peak ") + ReplayGain::peakText(albumPeak) + QStringLiteral(" tagged");
}

} // namespace

bool BatchEngine::writeAlbumTags()
{
    if (m_albums.empty() || m_stop)
        return false;
    m_writingAlbums = true;
    Q_EMIT progressChanged(100, tr("Writing album tags..."));
    auto albums = std::make_shared<std::map<QString, std::vector<AlbumMember>>>(std::exchange(m_albums, {}));
    auto stop = m_albumStop;
    *stop = false;
    QPointer<BatchEngine> engine(this);
    std::thread([albums, stop, engine] {
        // Each member is its own file: they are rewritten side by side, as the batch converts them.
        struct Task
        {
            const AlbumMember *member;
            double lufs;
            double peak;
        };
        std::vector<Task> tasks;
        for (const auto &[key, members] : *albums) {
            std::vector<const LoudnessMeter *> meters;
            double peak = 0;
            for (const AlbumMember &m : members) {
                meters.push_back(m.meter.get());
                peak = std::max(peak, m.meter->peak());
            }
            const double lufs = LoudnessMeter::integratedOf(meters);
            for (const AlbumMember &m : members)
                tasks.push_back({&m, lufs, peak});
        }
        auto logs = std::make_shared<std::vector<std::pair<int, QString>>>(tasks.size());
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t i = next++; i < tasks.size() && !*stop; i = next++) {
                const AlbumMember &m = *tasks[i].member;
                (*logs)[i] = {m.id, rewriteWithAlbum(m.outfile, *m.meter, m.size, m.modified, tasks[i].lufs,
                                                     tasks[i].peak)};
            }
        };
        std::vector<std::thread> helpers;
        const std::size_t threads =
            std::min<std::size_t>(tasks.size(), std::max(1u, std::thread::hardware_concurrency()));
        for (std::size_t t = 1; t < threads; ++t)
            helpers.emplace_back(work);
        work();
        for (std::thread &t : helpers)
            t.join();
        std::erase_if(*logs, [](const auto &log) { return log.second.isEmpty(); });
        if (!QCoreApplication::instance())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [engine, logs] {
                if (!engine)
                    return;
                for (const auto &[id, text] : *logs) {
                    const int index = engine->m_queue.indexOf(id);
                    if (index >= 0)
                        engine->m_queue.setLog(id,
                                               engine->m_queue.at(index).log() + QLatin1Char('\n') + text);
                }
                engine->m_writingAlbums = false;
                engine->end();
            },
            Qt::QueuedConnection);
    }).detach();
    return true;
}
