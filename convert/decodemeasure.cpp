/*
 * Decodes and measures one stream through a decoding function loaded once from a shared module.
 * decodeAndMeasure fetches that function, then hands it callbacks: one creates a meter per
 * requested range when the stream opens, and one feeds each decoded block to all ranges while
 * keeping a running frame count. Meters are returned only when the decode reports no failure.
 */
#include "decodemeasure.h"

#include "decodemodule.h"

#include "platform/modules.h"

namespace DecodeModule {

Function function(QString *failure)
{
    // A static local, so the module is loaded at most once per process. A failed load stays
    // failed, and each later call gets the same failure text.
    static const Modules::Loaded<Function> loaded(QStringLiteral("tolvane-decode.so"), "tolvaneDecodeStream");
    if (!loaded.function && failure)
        *failure = loaded.failure;
    return loaded.function;
}

} // namespace DecodeModule

FileMeasure decodeAndMeasure(const QString &file, const MeasureRequest &asked, const QString &inputFormat,
                             const std::function<bool(int percent)> &progress)
{
    FileMeasure result;
    QString why;
    const DecodeModule::Function decode = DecodeModule::function(&why);
    if (!decode) {
        result.failure = QStringLiteral("the decoder could not be loaded: ") + why;
        return result;
    }
    MeasureRequest request = asked;
    std::vector<LoudnessMeter> meters;
    qint64 position = 0; // frames measured before
    DecodeModule::Callbacks callbacks;
    // The channels and rate the decoder will deliver replace the request's, so the meters and
    // addToRanges see the real figures. A non-empty return refuses the stream and ends the decode
    // with that text.
    callbacks.opened = [&](unsigned channels, unsigned long sampleRate) {
        request.channels = channels;
        request.sampleRate = sampleRate;
        for (std::size_t i = 0; i < request.ranges.size(); ++i)
            meters.emplace_back(request.channels, request.sampleRate, request.peak);
        return meters.empty() || !meters.front().isValid() ? QStringLiteral("no channels or rate to measure")
                                                           : QString();
    };
    // position places each block within the ranges: after blocks of 1024 and 512 frames, the next
    // block starts at frame 1536.
    callbacks.samples = [&](const float *samples, qint64 frames) {
        addToRanges(meters, request, position, samples, frames);
        position += frames;
    };
    callbacks.progress = progress;
    result.failure =
        decode(file, {request.stream, request.channels, request.sampleRate, inputFormat}, callbacks);
    // On failure the result carries only the failure text and no meters.
    if (result.failure.isEmpty())
        result.meters = std::move(meters);
    return result;
}
