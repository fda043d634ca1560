/*
 * Writes loudness tags into a finished file through a separately loaded tag module. The measured
 * values are turned into ReplayGain name and value pairs and R128 gains. All of these go to the
 * module in one call, with the lowercased format. The module is loaded on the first write and
 * reused by every later one.
 */
#include "gaintags.h"

#include "tagmodule.h"

#include "convert/loudness.h"
#include "platform/modules.h"

#include <QFile>
#include <QStringList>

namespace {

// Name and value of each tag, in the ReplayGain convention.
QList<std::pair<QString, QString>> replayGainFields(const GainTags &t)
{
    // The track gain and peak are always written; album values only when they were measured.
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("REPLAYGAIN_TRACK_GAIN"), ReplayGain::gainText(ReplayGain::gainFor(t.trackLufs))},
        {QStringLiteral("REPLAYGAIN_TRACK_PEAK"), ReplayGain::peakText(t.trackPeak)}};
    if (t.albumLufs)
        fields.append({QStringLiteral("REPLAYGAIN_ALBUM_GAIN"),
                       ReplayGain::gainText(ReplayGain::gainFor(*t.albumLufs))});
    if (t.albumPeak)
        fields.append({QStringLiteral("REPLAYGAIN_ALBUM_PEAK"), ReplayGain::peakText(*t.albumPeak)});
    return fields;
}

} // namespace

namespace GainTagWriter {

bool canTag(const QString &format)
{
    static const QStringList tagged{QStringLiteral("mp3"), QStringLiteral("flac"), QStringLiteral("ogg"),
                                    QStringLiteral("opus"), QStringLiteral("m4a")};
    // The match ignores case, so "MP3" counts as well.
    return tagged.contains(format.toLower());
}

bool write(const QString &path, const QString &format, const GainTags &tags, QString *why)
{
    const QString kind = format.toLower();
    if (!canTag(kind)) {
        *why = QStringLiteral("%1 files carry no loudness tags").arg(format.toUpper());
        return false;
    }
    // Static: loaded once, so a failed load gives the same reason on every later call.
    static const Modules::Loaded<TagModule::Function> writer(QStringLiteral("tolvane-tags.so"),
                                                             "tolvaneWriteTags");
    if (!writer.function) {
        *why = QStringLiteral("the tag writer could not be loaded: ") + writer.failure;
        return false;
    }
    TagModule::Fields fields;
    fields.replayGain = replayGainFields(tags);
    // Both conventions are filled in; the module receives all of them.
    fields.r128Track = ReplayGain::r128Gain(tags.trackLufs);
    if (tags.albumLufs)
        fields.r128Album = ReplayGain::r128Gain(*tags.albumLufs);
    // The path is handed over in the file system's encoding.
    const bool written = writer.function(QFile::encodeName(path), kind, fields);
    if (!written)
        *why = QStringLiteral("the loudness tags could not be written");
    return written;
}

} // namespace GainTagWriter
