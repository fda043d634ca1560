/*
 * Defines the fixed lists whose positions the settings store keeps, each built once into a
 * function-local static and returned by reference, so every call sees the same object. Entries a
 * person reads are marked with QT_TRANSLATE_NOOP under the context "Options": the lists hold the
 * English text, which the program compares and stores, and shown() translates them only for
 * display. The helpers at the end turn stored positions and job counts that lie outside their
 * ranges back into defaults.
 */
#include "options.h"

#include <QCoreApplication>
#include <QThread>

namespace Options {

const QStringList &formatNames()
{
    // Parallel to formatExtensions, formatKeys and saveFilters: position by position in the order
    // of Format, seven entries each, Original last.
    static const QStringList list{
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "MP3 - Lame MP3 Encoder")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "WAV - WAV PCM Encoder")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "AAC - Advanced Audio Coding (.m4a)")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Opus (.opus)")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "FLAC - Free Lossless Audio Codec (.flac)")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Ogg Vorbis (.ogg)")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Original audio - no re-encoding"))};
    return list;
}

const QStringList &formatExtensions()
{
    // The empty string sits at Original's position.
    static const QStringList list{QStringLiteral("mp3"),
                                  QStringLiteral("wav"),
                                  QStringLiteral("m4a"),
                                  QStringLiteral("opus"),
                                  QStringLiteral("flac"),
                                  QStringLiteral("ogg"),
                                  QString()};
    return list;
}

const QStringList &formatKeys()
{
    // A key need not match the extension: Aac is "aac" here and "m4a" in formatExtensions.
    static const QStringList list{QStringLiteral("mp3"),     QStringLiteral("wav"),  QStringLiteral("aac"),
                                  QStringLiteral("opus"),    QStringLiteral("flac"), QStringLiteral("ogg"),
                                  QStringLiteral("original")};
    return list;
}

const QList<int> &loudnessTargets()
{
    // All four lie within lowestLoudnessTarget and highestLoudnessTarget, -40 to -5.
    static const QList<int> list{-14, -16, -18, -23};
    return list;
}

const QStringList &saveFilters()
{
    // The last entry, at Original's position, matches every file.
    static const QStringList list{
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "MP3 files (*.mp3)|*.mp3")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "WAV files (*.wav)|*.wav")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "M4A files (*.m4a)|*.m4a")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Opus files (*.opus)|*.opus")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "FLAC files (*.flac)|*.flac")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Ogg Vorbis files (*.ogg)|*.ogg")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "All files (*)|*"))};
    return list;
}

const QStringList &sampleRates()
{
    // defaultSampleRate, 1, picks "44100" here.
    static const QStringList list{QStringLiteral("48000"), QStringLiteral("44100"), QStringLiteral("32000"),
                                  QStringLiteral("22050"), QStringLiteral("16000"), QStringLiteral("11025"),
                                  QStringLiteral("8000")};
    return list;
}

const QStringList &channelModes()
{
    static const QStringList list{QStringLiteral(QT_TRANSLATE_NOOP("Options", "Mono")),
                                  QStringLiteral(QT_TRANSLATE_NOOP("Options", "Stereo"))};
    return list;
}

const QStringList &mp3Bitrates()
{
    // defaultMp3Bitrate, 5, picks "128".
    static const QStringList list{QStringLiteral("320"), QStringLiteral("256"), QStringLiteral("224"),
                                  QStringLiteral("192"), QStringLiteral("160"), QStringLiteral("128"),
                                  QStringLiteral("112"), QStringLiteral("96"),  QStringLiteral("80"),
                                  QStringLiteral("64"),  QStringLiteral("56"),  QStringLiteral("48"),
                                  QStringLiteral("40"),  QStringLiteral("32")};
    return list;
}

namespace {
// Counts from from to to inclusive, upward while step is positive and downward otherwise:
// numbers(0, 8, 1) gives "0" through "8".
QStringList numbers(int from, int to, int step)
{
    QStringList list;
    for (int n = from; step > 0 ? n <= to : n >= to; n += step)
        list << QString::number(n);
    return list;
}
// Marked like the other entries, so shown() translates "keep" too; it stands at Options::keep,
// position 0, in each list that has it.
const QString keepText = QStringLiteral(QT_TRANSLATE_NOOP("Options", "keep"));
} // namespace

const QStringList &keepSampleRates()
{
    // Prepending shifts every rate by one: "44100" is position 1 in sampleRates and 2 here.
    static const QStringList list = QStringList{keepText} + sampleRates();
    return list;
}

const QStringList &opusSampleRates()
{
    static const QStringList list{keepText,
                                  QStringLiteral("48000"),
                                  QStringLiteral("24000"),
                                  QStringLiteral("16000"),
                                  QStringLiteral("12000"),
                                  QStringLiteral("8000")};
    return list;
}

const QStringList &keepChannelModes()
{
    static const QStringList list = QStringList{keepText} + channelModes();
    return list;
}

const QStringList &mp3VbrQualities()
{
    // The lambda runs once to build eleven entries: position 0 is the constant-bitrate choice and
    // position k is V(k-1), so "V9 (smallest)" is at 10. V1 to V8 are not marked, so shown()
    // leaves them as they are.
    static const QStringList list = [] {
        QStringList l{QStringLiteral(QT_TRANSLATE_NOOP("Options", "Off (constant bitrate)"))};
        l << QStringLiteral(QT_TRANSLATE_NOOP("Options", "V0 (best)"));
        for (int v = 1; v <= 8; ++v)
            l << QStringLiteral("V%1").arg(v);
        l << QStringLiteral(QT_TRANSLATE_NOOP("Options", "V9 (smallest)"));
        return l;
    }();
    return list;
}

const QStringList &aacBitrates()
{
    // defaultAacBitrate, 3, picks "192".
    static const QStringList list{QStringLiteral("320"), QStringLiteral("256"), QStringLiteral("224"),
                                  QStringLiteral("192"), QStringLiteral("160"), QStringLiteral("128"),
                                  QStringLiteral("112"), QStringLiteral("96"),  QStringLiteral("80"),
                                  QStringLiteral("64")};
    return list;
}

const QStringList &opusBitrates()
{
    // defaultOpusBitrate, 4, picks "128".
    static const QStringList list{QStringLiteral("256"), QStringLiteral("224"), QStringLiteral("192"),
                                  QStringLiteral("160"), QStringLiteral("128"), QStringLiteral("112"),
                                  QStringLiteral("96"),  QStringLiteral("80"),  QStringLiteral("64"),
                                  QStringLiteral("48"),  QStringLiteral("40"),  QStringLiteral("32")};
    return list;
}

const QStringList &flacLevels()
{
    // Nine entries; defaultFlacLevel, 5, picks "5".
    static const QStringList list = numbers(0, 8, 1);
    return list;
}

const QStringList &vorbisQualities()
{
    // Twelve entries starting at "-1", so each level sits one position above its value: position 6
    // is "5".
    static const QStringList list = numbers(-1, 10, 1);
    return list;
}

const QStringList &coverChoices()
{
    // The positions follow Cover: None 0, Attached 1, AttachedOrFrame 2.
    static const QStringList list{QStringLiteral(QT_TRANSLATE_NOOP("Options", "None")),
                                  QStringLiteral(QT_TRANSLATE_NOOP("Options", "Picture in the video file")),
                                  QStringLiteral(QT_TRANSLATE_NOOP(
                                      "Options", "Picture in the video file, else a frame from the video"))};
    return list;
}

const QStringList &trackChoices()
{
    static const QStringList list{
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Default track")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Preferred languages")),
        QStringLiteral(QT_TRANSLATE_NOOP("Options", "Every track to its own file"))};
    return list;
}

const QStringList &existingPolicies()
{
    // The positions follow ExistingPolicy: Overwrite 0, Skip 1, Rename 2.
    static const QStringList list{QStringLiteral(QT_TRANSLATE_NOOP("Options", "Overwrite")),
                                  QStringLiteral(QT_TRANSLATE_NOOP("Options", "Skip the file")),
                                  QStringLiteral(QT_TRANSLATE_NOOP("Options", "Keep both (add a number)"))};
    return list;
}

QStringList shown(const QStringList &entries)
{
    QStringList list;
    list.reserve(entries.size());
    for (const QString &entry : entries)
        list << QCoreApplication::translate("Options", entry.toUtf8().constData());
    return list;
}

int maximumJobs()
{
    // Never less than 4: with 2 threads it gives 4, with 12 it gives 12.
    return qMax(4, QThread::idealThreadCount());
}

int jobsOrDefault(int stored)
{
    // A value out of range becomes 1, not the nearest bound: 0 gives 1, and 20 gives 1 when the
    // maximum is 8.
    return stored >= 1 && stored <= maximumJobs() ? stored : 1;
}

int positionOrDefault(const QStringList &list, int position, int defaultPosition)
{
    // Both -1 and list.size() fall outside; defaultPosition is returned without being checked.
    return position >= 0 && position < list.size() ? position : defaultPosition;
}

QString entryOrDefault(const QStringList &list, int position, int defaultPosition)
{
    // at() needs the default position itself to lie inside the list.
    return list.at(positionOrDefault(list, position, defaultPosition));
}

} // namespace Options
