/*
 * Decides for each source whether its audio is copied as it is or encoded, and builds the text
 * that follows the input on the encoder's command line. planFor resolves the format with formatOf.
 * It then either asks fitsAsItIs whether a copy already matches the settings, or, for "Original",
 * lets originalPlan choose a container from the probed codec. planForPart and reencodedPlan start
 * from that plan and turn copies into encodings where a copy cannot serve. inputText must come
 * before outputText on the line, because the extra input it adds is the second input that
 * outputText maps from.
 */
#include "encoding.h"

#include "convert/commandline.h"
#include "mediainfo/sourceaudio.h"
#include "settings/config.h"
#include "settings/options.h"

#include <QFileInfo>
#include <QtEndian>

#include <map>

namespace Encoding {

namespace {

using namespace Options;

// libvorbis' nominal bitrate at each quality from -1 to 10, for a stereo stream.
constexpr int vorbisKbits[] = {45, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 500};

// A stored position for a list whose first entry is "keep": 0 when it lies outside.
int keepPosition(const QStringList &list, int position)
{
    // keep is the position of that first entry, so callers compare the result with keep to leave
    // the option out.
    return positionOrDefault(list, position, keep);
}

// " -ac 2 -ar 44100", leaving out what is kept as the source has it.
QString rateAndChannels(const QStringList &rates, int srate, int mode)
{
    QString text;
    // The channel position itself is written as the count, so position 2 in keepChannelModes gives
    // " -ac 2".
    if (const int m = keepPosition(keepChannelModes(), mode); m != keep)
        text += QStringLiteral(" -ac %1").arg(m);
    if (const int r = keepPosition(rates, srate); r != keep)
        text += QStringLiteral(" -ar ") + rates.at(r);
    return text;
}

// The rate and channels asked for; 0 means "keep".
struct Shape
{
    int sampleRate = 0;
    int channels = 0;
};

// Same choice as rateAndChannels, as numbers. With a rate entry "48000" and channel position 1,
// the result is {48000, 1}.
Shape shapeOf(const QStringList &rates, int srate, int mode)
{
    const int r = keepPosition(rates, srate);
    return {r == keep ? 0 : rates.at(r).toInt(), keepPosition(keepChannelModes(), mode)};
}

// MP3 and WAV always name both.
Shape fixedShape(int srate, int mode)
{
    // channelModes has no "keep" entry, so position 0 is one channel and position 1 is two.
    return {entryOrDefault(sampleRates(), srate, defaultSampleRate).toInt(),
            positionOrDefault(channelModes(), mode, defaultMode) + 1};
}

QString fixedShapeText(const Shape &shape)
{
    return QStringLiteral("-ac %1 -ar %2").arg(shape.channels).arg(shape.sampleRate);
}

bool mp3Vbr(const config &c)
{
    // Any value from 0 to 9 turns VBR on; anything else, such as -1, leaves the constant bitrate
    // in force.
    return c.mp3vbr >= 0 && c.mp3vbr <= 9;
}

bool shapeFits(const Shape &wanted, const SourceAudio &s)
{
    // A zero in the wanted shape accepts whatever the source has.
    return (wanted.sampleRate == 0 || wanted.sampleRate == s.sampleRate) &&
           (wanted.channels == 0 || wanted.channels == s.channels);
}

// A measured average a little above the nominal rate is the same rate.
bool bitRateFits(qint64 sourceBits, int chosenKbits)
{
    // Worked in 64 bits: for 128 kbit/s the limit is 130560 bit/s, so 130000 fits and 131000 does
    // not. An unknown rate (0) never fits.
    return sourceBits > 0 && sourceBits <= qint64(chosenKbits) * 1000 * 102 / 100;
}

struct Container
{
    const char *codec;
    const char *extension;
    const char *muxer;
};
// Searched in order by originalPlan: a probed codec name picks the extension and muxer a copy is
// written with.
constexpr Container copyContainers[] = {
    {"aac", "m4a", "ipod"},   {"mp3", "mp3", "mp3"},    {"mp2", "mp2", "mp2"},
    {"opus", "opus", "opus"}, {"vorbis", "ogg", "ogg"}, {"flac", "flac", "flac"},
    {"ac3", "ac3", "ac3"},    {"eac3", "eac3", "eac3"}, {"dts", "dts", "dts"}};

// Why WAV cannot hold this PCM as it is: it takes 8-bit samples unsigned, wider ones signed and
// little-endian. Empty when it can. WAV and AVI keep no byte order: theirs is little-endian.
QString whyNotWav(const SourceAudio &s)
{
    // What WAV itself holds, and AVI with it, has WAV's sample forms.
    const bool riff = s.container == QLatin1String("Wave") || s.container == QLatin1String("AVI");
    // RIFF containers count as little-endian whatever the source's flag says.
    const bool little = s.littleEndian || riff;
    // Only 32- and 64-bit little-endian floats pass; a 64-bit big-endian float gives "64-bit
    // floating-point PCM of this byte order".
    if (s.floatingPoint)
        return (s.bitDepth == 32 || s.bitDepth == 64) && little
                   ? QString()
                   : QStringLiteral("%1-bit floating-point PCM of this byte order").arg(s.bitDepth);
    // 8-bit samples already inside WAV or AVI pass even when not flagged unsigned.
    if (s.bitDepth == 8)
        return s.unsignedSamples || riff ? QString() : QStringLiteral("signed 8-bit PCM");
    // Widths such as 20 bits have no exact WAV form here.
    if (s.bitDepth != 16 && s.bitDepth != 24 && s.bitDepth != 32)
        return QStringLiteral("%1-bit PCM").arg(s.bitDepth);
    if (s.unsignedSamples)
        return QStringLiteral("unsigned %1-bit PCM").arg(s.bitDepth);
    // The only case left is signed integer samples of 16, 24 or 32 bits, which pass when
    // little-endian.
    return little ? QString() : QStringLiteral("big-endian %1-bit PCM").arg(s.bitDepth);
}

// The lossless PCM of WAV for samples of that kind.
QString wavCodecFor(const SourceAudio &s)
{
    // Widths round up to the next form: 20-bit gives pcm_s24le, 12-bit gives pcm_s16le, and only
    // exactly 8 bits gives unsigned pcm_u8.
    if (s.floatingPoint)
        return s.bitDepth > 32 ? QStringLiteral("pcm_f64le") : QStringLiteral("pcm_f32le");
    if (s.bitDepth > 24)
        return QStringLiteral("pcm_s32le");
    if (s.bitDepth > 16)
        return QStringLiteral("pcm_s24le");
    return s.bitDepth == 8 ? QStringLiteral("pcm_u8") : QStringLiteral("pcm_s16le");
}

Picture pictureFor(const QString &extension)
{
    // Any other extension, WAV and Matroska among them, gets no picture.
    if (extension == QLatin1String("mp3") || extension == QLatin1String("m4a") ||
        extension == QLatin1String("flac"))
        return Picture::Stream;
    return extension == QLatin1String("opus") ? Picture::Comment : Picture::None;
}

// Only the first audio stream is mapped, so video, subtitles and further audio tracks are left
// out.
const QString copyOptions = QStringLiteral("-map 0:a:0 -acodec copy");

Plan plainPlan(const QString &extension, const QString &muxer, const QString &options, bool copied)
{
    Plan plan;
    plan.extension = extension;
    plan.muxer = muxer;
    plan.options = options;
    plan.copied = copied;
    return plan;
}

Plan originalPlan(const SourceAudio &s)
{
    // The first table entry whose codec matches wins; an unprobed source skips both the table and
    // PCM and lands in Matroska.
    for (const Container &c : copyContainers) {
        if (s.probed && s.codec == QLatin1String(c.codec))
            return plainPlan(QLatin1String(c.extension), QLatin1String(c.muxer), copyOptions, true);
    }
    if (s.probed && s.codec == QLatin1String("pcm")) {
        // An empty reason means the PCM goes into WAV as a copy; otherwise it is decoded to the
        // width wavCodecFor picks.
        const QString why = whyNotWav(s);
        if (why.isEmpty())
            return plainPlan(QStringLiteral("wav"), QStringLiteral("wav"), copyOptions, true);
        // Big-endian PCM from MOV, DVD PCM from VOB: decoded, never rounded.
        const QString codec = wavCodecFor(s);
        Plan plan = plainPlan(QStringLiteral("wav"), QStringLiteral("wav"),
                              QStringLiteral("-map 0:a:0 -acodec ") + codec, false);
        plan.note =
            QStringLiteral("WAV cannot hold %1 as it is: decoded to %2 without rounding").arg(why, codec);
        return plan;
    }
    // Matroska holds any audio the encoder can read.
    return plainPlan(QStringLiteral("mka"), QStringLiteral("matroska"), copyOptions, true);
}

QByteArray bigEndian32(quint32 value)
{
    // Four bytes, most significant first, as the FLAC picture block stores each number.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

struct PictureFacts
{
    QByteArray mime;
    quint32 width = 0;
    quint32 height = 0;
};

// The type and size from the picture's own header; readers take zero for a size they are not told.
PictureFacts pictureFacts(const QByteArray &p)
{
    // Reads a big-endian 16-bit value at the offset; the JPEG loop's guard keeps both bytes inside
    // the data.
    const auto u16 = [&p](qsizetype at) { return quint32(quint8(p[at])) << 8 | quint8(p[at + 1]); };
    // PNG's width and height follow the signature and the IHDR header at offsets 16 and 20. The
    // size check keeps both inside the data.
    if (p.startsWith("\x89PNG\r\n\x1a\n") && p.size() >= 24)
        return {"image/png", qFromBigEndian<quint32>(p.constData() + 16),
                qFromBigEndian<quint32>(p.constData() + 20)};
    if (p.startsWith("GIF8"))
        return {"image/gif", 0, 0};
    if (p.startsWith("BM"))
        return {"image/bmp", 0, 0};
    if (p.startsWith("RIFF") && p.mid(8, 4) == "WEBP")
        return {"image/webp", 0, 0};
    // An unknown kind gets zero sizes.
    if (!p.startsWith("\xff\xd8"))
        return {"image/", 0, 0};
    PictureFacts facts{"image/jpeg", 0, 0};
    // Walks the JPEG segments from just after the start marker. Each segment begins with 0xff and
    // a marker, then a length that counts itself but not those two bytes, hence the step of 2 plus
    // that length. The walk stops when no 0xff is found or fewer than ten bytes remain.
    for (qsizetype at = 2; at + 9 < p.size() && quint8(p[at]) == 0xff;) {
        const quint8 marker = quint8(p[at + 1]);
        // Start of frame markers, leaving out DHT, JPG and DAC which share the range.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc) {
            // A frame header holds its length, one precision byte, then height and width, at
            // offsets 5 and 7 from the 0xff.
            facts.height = u16(at + 5);
            facts.width = u16(at + 7);
            break;
        }
        at += 2 + u16(at + 2);
    }
    return facts;
}

} // namespace

Extras tagExtras(const SourceAudio &source, const QString &infile)
{
    Extras extras;
    extras.streamTags = source.tagsOnStream();
    // The title comes from the name without its last suffix: "song.live.mp3" gives "song.live". It
    // is set only when the source was probed and has no title of its own.
    if (source.probed && !source.hasTitle)
        extras.title = QFileInfo(infile).completeBaseName();
    return extras;
}

int formatOf(const config &c)
{
    return positionOrDefault(formatNames(), c.codec, defaultCodec);
}

QString encodeOptions(const config &c)
{
    // Mp3 has no case and lands after the switch. WAV and MP3 map no stream; every other format
    // maps the first audio stream.
    switch (formatOf(c)) {
    case Wav:
        return QStringLiteral("-vn ") + fixedShapeText(fixedShape(c.wavsrate, c.wavmode));
    case Aac:
        return QStringLiteral("-map 0:a:0 -acodec aac -ab %1k")
                   .arg(entryOrDefault(aacBitrates(), c.aacbitrate, defaultAacBitrate)) +
               rateAndChannels(keepSampleRates(), c.aacsrate, c.aacmode);
    case Opus:
        return QStringLiteral("-map 0:a:0 -acodec libopus -ab %1k")
                   .arg(entryOrDefault(opusBitrates(), c.opusbitrate, defaultOpusBitrate)) +
               rateAndChannels(opusSampleRates(), c.opussrate, c.opusmode);
    case Flac:
        return QStringLiteral("-map 0:a:0 -acodec flac -compression_level %1")
                   .arg(entryOrDefault(flacLevels(), c.flaclevel, defaultFlacLevel)) +
               rateAndChannels(keepSampleRates(), c.flacsrate, c.flacmode);
    case Vorbis:
        return QStringLiteral("-map 0:a:0 -acodec libvorbis -q:a %1")
                   .arg(entryOrDefault(vorbisQualities(), c.vorbisquality, defaultVorbisQuality)) +
               rateAndChannels(keepSampleRates(), c.vorbissrate, c.vorbismode);
    case Original:
        return copyOptions;
    default:
        break;
    }
    // With bitrate entry "192", rate entry "44100" and two channels this gives "-acodec libmp3lame
    // -ab 192k -ac 2 -ar 44100".
    QString text = QStringLiteral("-acodec libmp3lame -ab ") +
                   entryOrDefault(mp3Bitrates(), c.mp3bitrate, defaultMp3Bitrate) + QStringLiteral("k ") +
                   fixedShapeText(fixedShape(c.mp3srate, c.mp3mode));
    // VBR came later: its option follows the constant-bitrate text, which it overrides.
    if (mp3Vbr(c))
        text += QStringLiteral(" -q:a %1").arg(c.mp3vbr);
    return text;
}

bool fitsAsItIs(const config &c, const SourceAudio &s)
{
    // With smart copying off or an unprobed source, every format is encoded.
    if (!c.smartcopy || !s.probed)
        return false;
    switch (formatOf(c)) {
    case Mp3:
        // A VBR target has no fixed bitrate to compare, so an MP3 is then never copied.
        return s.codec == QLatin1String("mp3") && !mp3Vbr(c) &&
               bitRateFits(s.bitRate,
                           entryOrDefault(mp3Bitrates(), c.mp3bitrate, defaultMp3Bitrate).toInt()) &&
               shapeFits(fixedShape(c.mp3srate, c.mp3mode), s);
    case Wav:
        // WAV's fixed shape names 16-bit integer samples, so other widths, big-endian or unsigned
        // samples are encoded.
        return s.codec == QLatin1String("pcm") && s.bitDepth == 16 && !s.floatingPoint &&
               whyNotWav(s).isEmpty() && shapeFits(fixedShape(c.wavsrate, c.wavmode), s);
    case Aac:
        return s.codec == QLatin1String("aac") &&
               bitRateFits(s.bitRate,
                           entryOrDefault(aacBitrates(), c.aacbitrate, defaultAacBitrate).toInt()) &&
               shapeFits(shapeOf(keepSampleRates(), c.aacsrate, c.aacmode), s);
    case Opus:
        return s.codec == QLatin1String("opus") &&
               bitRateFits(s.bitRate,
                           entryOrDefault(opusBitrates(), c.opusbitrate, defaultOpusBitrate).toInt()) &&
               shapeFits(shapeOf(opusSampleRates(), c.opussrate, c.opusmode), s);
    case Flac:
        // Lossless either way: the level only changes the size.
        return s.codec == QLatin1String("flac") &&
               shapeFits(shapeOf(keepSampleRates(), c.flacsrate, c.flacmode), s);
    case Vorbis:
        // The stored quality's position indexes vorbisKbits, so vorbisQualities must run from -1
        // upward in the same order.
        return s.codec == QLatin1String("vorbis") &&
               bitRateFits(s.bitRate, vorbisKbits[positionOrDefault(vorbisQualities(), c.vorbisquality,
                                                                    defaultVorbisQuality)]) &&
               shapeFits(shapeOf(keepSampleRates(), c.vorbissrate, c.vorbismode), s);
    // "Original" is never a fit here; planFor handles it apart.
    default:
        return false;
    }
}

Plan planFor(const config &c, const SourceAudio &s)
{
    const int format = formatOf(c);
    Plan plan;
    if (format == Original) {
        plan = originalPlan(s);
    } else {
        // The format's position indexes both formatExtensions and the muxer array, so their orders
        // must agree.
        plan.extension = formatExtensions().at(format);
        static const char *const muxers[] = {"mp3", "wav", "ipod", "opus", "flac", "ogg"};
        plan.muxer = QLatin1String(muxers[format]);
        plan.copied = fitsAsItIs(c, s);
        // The plan's copied flag and options come from the same test, so a copy always carries
        // copyOptions.
        plan.options = plan.copied ? copyOptions : encodeOptions(c);
    }
    // Set from the extension on both paths; Matroska and WAV copies get no picture.
    plan.picture = pictureFor(plan.extension);
    return plan;
}

Plan planForPart(const config &c, const SourceAudio &s)
{
    Plan plan = planFor(c, s);
    // Encoded plans already cut exactly, so only copies need changing.
    if (!plan.copied)
        return plan;
    if (plan.extension == QLatin1String("flac")) {
        plan.copied = false;
        plan.options = QStringLiteral("-map 0:a:0 -acodec flac -compression_level %1")
                           .arg(entryOrDefault(flacLevels(), c.flaclevel, defaultFlacLevel));
        plan.note = QStringLiteral("chapters encoded to FLAC without loss: a copied piece would keep the "
                                   "whole file's length and checksum in its header");
    } else if (plan.extension == QLatin1String("mp3")) {
        // Only a flag: whoever writes the piece reads it after the copy.
        plan.clearsMp3Padding = true;
    }
    return plan;
}

Plan reencodedPlan(const config &c, const SourceAudio &s, bool part)
{
    Plan plan = part ? planForPart(c, s) : planFor(c, s);
    // A plan that already encodes stays as it is and gets no note.
    if (!plan.copied)
        return plan;
    // Kept across the re-planning so the result carries the first plan's picture kind.
    const Picture picture = plan.picture;
    if (formatOf(c) != Original) {
        config encoded = c;
        // With smart copying off, fitsAsItIs is false, so planFor returns the format's own
        // encoding options.
        encoded.smartcopy = false;
        plan = planFor(encoded, s);
    } else {
        // The codec the source has, at its bitrate; where there is no encoder for it, FLAC in Matroska.
        const QString kbits =
            QString::number(s.bitRate > 0 ? qBound(qint64(32), s.bitRate / 1000, qint64(512)) : 192);
        static const std::map<QString, QString> encoders{
            {QStringLiteral("mp3"), QStringLiteral("libmp3lame -ab %1k")},
            {QStringLiteral("aac"), QStringLiteral("aac -ab %1k")},
            {QStringLiteral("opus"), QStringLiteral("libopus -ab %1k")},
            {QStringLiteral("vorbis"), QStringLiteral("libvorbis -ab %1k")},
            {QStringLiteral("flac"), QStringLiteral("flac")}};
        // The extension and muxer stay as originalPlan chose them; only the options change.
        const auto encoder = encoders.find(s.codec);
        if (encoder != encoders.end())
            plan.options = QStringLiteral("-map 0:a:0 -acodec ") + encoder->second.arg(kbits);
        else if (plan.extension == QLatin1String("wav"))
            plan.options = QStringLiteral("-map 0:a:0 -acodec ") + wavCodecFor(s);
        else
            plan.options = QStringLiteral("-map 0:a:0 -acodec flac");
        plan.copied = false;
        // The audio is now the new encoder's, so no copied MP3 header is left to clear.
        plan.clearsMp3Padding = false;
    }
    plan.picture = picture;
    plan.note = QStringLiteral("re-encoded to change its loudness");
    return plan;
}

// Adds at most one extra input, which becomes input 1: the cover that outputText maps with "-map
// 1:v:0", or the metadata file it maps with "-map_metadata 1". A plan without a picture kind adds
// none.
QString inputText(const Plan &plan, const Extras &extras)
{
    // Further inputs come before the options, which would otherwise be taken as theirs.
    if (plan.picture == Picture::Stream && !extras.coverFile.isEmpty())
        return QStringLiteral("-i ") + quoteArgument(extras.coverFile) + QLatin1Char(' ');
    if (plan.picture == Picture::Comment && !extras.metadataFile.isEmpty())
        return QStringLiteral("-f ffmetadata -i ") + quoteArgument(extras.metadataFile) + QLatin1Char(' ');
    return QString();
}

QString outputText(const Plan &plan, const Extras &extras, const Output &output, const QString &outfile)
{
    const bool cover = plan.picture == Picture::Stream && !extras.coverFile.isEmpty();
    const bool comment = plan.picture == Picture::Comment && !extras.metadataFile.isEmpty();
    const QString firstAudio = QStringLiteral("-map 0:a:0 ");
    QString options = plan.options;
    // A chosen stream replaces the plan's first-audio mapping. With stream "a:2", "-map 0:a:0
    // -acodec aac" becomes "-map 0:a:2 -acodec aac", and options without a mapping (MP3, WAV) get
    // it prepended.
    if (!output.stream.isEmpty()) {
        if (options.startsWith(firstAudio))
            options.remove(0, firstAudio.size());
        options.prepend(QStringLiteral("-map 0:") + output.stream + QLatin1Char(' '));
    }
    QString text = options;
    // Silence where the source has none (a hole, a late start), as a copy keeps the time of each packet:
    // otherwise the sound after it would run early.
    if (!plan.copied)
        text += QStringLiteral(" -af aresample=async=1:first_pts=0") +
                (output.filters.isEmpty() ? QString() : QLatin1Char(',') + output.filters);
    // Without a mapping the encoder takes a source's picture stream into an MP3 by itself.
    if (!cover && extras.withoutPicture && !options.startsWith(QLatin1String("-map ")) &&
        !options.startsWith(QLatin1String("-vn ")))
        text += QStringLiteral(" -vn");
    if (cover) {
        // Once one stream is mapped only mapped streams are written, so the audio needs its own
        // mapping beside the cover's.
        if (!options.startsWith(QLatin1String("-map ")))
            text += QStringLiteral(" -map 0:a:0");
        text += QStringLiteral(" -map 1:v:0 -c:v ") +
                (extras.coverIsPlain ? QStringLiteral("copy") : QStringLiteral("png")) +
                QStringLiteral(" -disposition:v:0 attached_pic -metadata:s:v:0 \"comment=Cover (front)\"");
    }
    // The file's global tags, from the source or, with a metadata file, as a base for input 1's.
    if (extras.streamTags || comment)
        text += QStringLiteral(" -map_metadata 0");
    // The audio stream's own tags, from the chosen stream or the first audio stream.
    if (extras.streamTags)
        text += QStringLiteral(" -map_metadata 0:s:") +
                (output.stream.isEmpty() ? QStringLiteral("a:0") : output.stream);
    if (comment)
        text += QStringLiteral(" -map_metadata 1");
    if (output.part) {
        // Cut after decoding: exact to the sample when re-encoded, to the packet when copied.
        const auto seconds = [](qint64 ms) { return QString::number(ms / 1000.0, 'f', 3); };
        // Milliseconds become seconds with three decimals: 83500 gives "83.500". An end of -1
        // leaves out "-to".
        text += QStringLiteral(" -ss ") + seconds(output.startMs);
        if (output.endMs >= 0)
            text += QStringLiteral(" -to ") + seconds(output.endMs);
        // The source's chapters would not match a part, so none are written.
        text += QStringLiteral(" -map_chapters -1");
    }
    // An output's own title wins over the one taken from the file name.
    const QString title = output.title.isEmpty() ? extras.title : output.title;
    if (!title.isEmpty())
        text += QStringLiteral(" -metadata ") + quoteArgument(QStringLiteral("title=") + title);
    if (!output.album.isEmpty())
        text += QStringLiteral(" -metadata ") + quoteArgument(QStringLiteral("album=") + output.album);
    if (output.track > 0) {
        // Vorbis comments keep the count apart; ID3 and MP4 take "3/12" whole.
        const bool comments = plan.muxer == QLatin1String("flac") || plan.muxer == QLatin1String("ogg") ||
                              plan.muxer == QLatin1String("opus");
        // Track 3 of 12 gives "track=3 -metadata TRACKTOTAL=12" for FLAC, Ogg and Opus, and
        // "track=3/12" otherwise.
        text += (comments ? QStringLiteral(" -metadata track=%1 -metadata TRACKTOTAL=%2")
                          : QStringLiteral(" -metadata track=%1/%2"))
                    .arg(output.track)
                    .arg(output.tracks);
    }
    // The muxer is named explicitly, since the output's name may not show its format.
    return text + QStringLiteral(" -f ") + plan.muxer + QLatin1Char(' ') + quoteArgument(outfile);
}

QString argumentText(const Plan &plan, const Extras &extras, const QString &outfile)
{
    // A default Output: the plan's own stream, the whole source, and no extra tags or filters.
    return inputText(plan, extras) + outputText(plan, extras, Output(), outfile);
}

// The trailing space lets the next output's text follow directly.
QString progressOutput(const QString &stream)
{
    // A copy to nowhere, so the progress the encoder reports runs through the whole source.
    return QStringLiteral("-map 0:") + (stream.isEmpty() ? QStringLiteral("a:0") : stream) +
           QStringLiteral(" -c copy -f null - ");
}

QByteArray pictureComment(const QByteArray &picture)
{
    const PictureFacts facts = pictureFacts(picture);
    // Picture type 3 of the FLAC picture block is the front cover.
    constexpr quint32 frontCover = 3;
    // Fields in FLAC picture-block order: type, MIME length and text, an empty description, width,
    // height, colour depth 24, no palette, then the data's length and the data.
    QByteArray block = bigEndian32(frontCover) + bigEndian32(quint32(facts.mime.size())) + facts.mime +
                       bigEndian32(0) + bigEndian32(facts.width) + bigEndian32(facts.height) +
                       bigEndian32(24) + bigEndian32(0) + bigEndian32(quint32(picture.size())) + picture;
    return block.toBase64();
}

// The base64 alphabet holds no ";", "#", backslash or newline, so "=" is the only character that
// needs escaping.
QByteArray pictureMetadataFile(const QByteArray &picture)
{
    // "=" ends a key there, and base64 pads with it.
    return ";FFMETADATA1\nMETADATA_BLOCK_PICTURE=" + pictureComment(picture).replace("=", "\\=") + '\n';
}

} // namespace Encoding
