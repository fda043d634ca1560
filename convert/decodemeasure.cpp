#include "decodemeasure.h"

#include "decodemodule.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace DecodeModule {

namespace {
struct Loaded
{
    Function function = nullptr;
    QString failure;
};

Loaded load()
{
    Loaded loaded;
    // From the program's own folder, as the window's module; a tool or test elsewhere in the build
    // names it in the environment.
    QStringList places;
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty())
        places << QFileInfo(program).absolutePath() + QStringLiteral("/tolvane-decode.so");
    if (const QString named = qEnvironmentVariable("TOLVANE_DECODE_MODULE"); !named.isEmpty())
        places << named;
    for (const QString &place : std::as_const(places)) {
        if (!QFileInfo::exists(place))
            continue;
        void *handle = dlopen(QFile::encodeName(place).constData(), RTLD_NOW | RTLD_LOCAL);
        using Entry = Function (*)();
        const auto entry = handle ? reinterpret_cast<Entry>(dlsym(handle, "tolvaneDecodeStream")) : nullptr;
        if (entry) {
            loaded.function = entry();
            return loaded;
        }
        loaded.failure = QString::fromLocal8Bit(dlerror());
    }
    if (loaded.failure.isEmpty())
        loaded.failure = QStringLiteral("tolvane-decode.so is not beside the program");
    return loaded;
}
} // namespace

Function function(QString *failure)
{
    static const Loaded loaded = load();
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
    callbacks.opened = [&](unsigned channels, unsigned long sampleRate) {
        request.channels = channels;
        request.sampleRate = sampleRate;
        for (std::size_t i = 0; i < request.ranges.size(); ++i)
            meters.emplace_back(request.channels, request.sampleRate, request.truePeak);
        return meters.empty() || !meters.front().isValid() ? QStringLiteral("no channels or rate to measure")
                                                           : QString();
    };
    callbacks.samples = [&](const float *samples, qint64 frames) {
        addToRanges(meters, request, position, samples, frames);
        position += frames;
    };
    callbacks.progress = progress;
    result.failure =
        decode(file, {request.stream, request.channels, request.sampleRate, inputFormat}, callbacks);
    if (result.failure.isEmpty())
        result.meters = std::move(meters);
    return result;
}
