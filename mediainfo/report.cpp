/*
 * Builds the HTML page that the File Properties window shows for one file. buildreport asks a
 * TMediaInfoDll probe for the video, audio and tag facts and collects them in a ReportFacts.
 * composeReport then turns those facts into markup: a heading with the file name, one block for
 * video, one per audio stream and one for the metadata. Every label is translated, and every value
 * is escaped. Each block pads its labels to one width so that its values line up in a column.
 */
#include "report.h"

#include "mediainfodll.h"
#include "mediainfolib.h"
#include "mediavalue.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Carriage return only: inside the page's pre-formatted blocks it starts a new line.
const QString lineBreak = QStringLiteral("\r");

// Opens the page, its style sheet and the logo paragraph; composeReport puts the file name into
// that paragraph and closes it.
const QString styleAndHead = QStringLiteral(
    "<html><style>body  { FONT: 76% tahoma,verdana,sans-serif;}#logo {MARGIN: 0px 0px 0px 0px; PADDING: "
    "10px; BORDER: #dde 4px solid; BACKGROUND: #eee; COLOR: #555; TEXT-ALIGN: center}legend {COLOR: "
    "#0099CC; TEXT-ALIGN: center; FONT: 76% tahoma,verdana,sans-serif; FONT-WEIGHT: bold;}fieldset{MARGIN: "
    "0px 0px 0px 0px; PADDING: 0px 0px 0px 0px; BORDER: #dde 4px solid;}</style><body><p id=logo>");

// Escaping keeps a file name or tag that contains a character such as "<" or "&" from breaking the
// markup around it.
QString text(const QString &value)
{
    return value.toHtmlEscaped();
}

QString number(qint64 value)
{
    return QString::number(value);
}

// A label of the page in the person's language.
QString label(const char *text)
{
    return QCoreApplication::translate("FileProperties", text);
}

const char *const formatLabel = QT_TRANSLATE_NOOP("FileProperties", "Format:");
const char *const sampleRateLabel = QT_TRANSLATE_NOOP("FileProperties", "Sample Rate:");
const char *const channelsLabel = QT_TRANSLATE_NOOP("FileProperties", "Channels:");
const char *const bitrateLabel = QT_TRANSLATE_NOOP("FileProperties", "Bitrate:");
const char *const titleLabel = QT_TRANSLATE_NOOP("FileProperties", "Title:");
const char *const copyrightLabel = QT_TRANSLATE_NOOP("FileProperties", "Copyright:");
const char *const genreLabel = QT_TRANSLATE_NOOP("FileProperties", "Genre:");

// A row of a block: its values start in one column, 18 characters after the indent in the streams and
// 10 in the metadata, further where a translated label is longer.
QString row(const char *text, qsizetype width)
{
    // leftJustified pads but never truncates. For example, "Format:" has 7 characters, so a width
    // of 18 adds 11 spaces and the value starts 20 characters into the line.
    return QStringLiteral("  ") + label(text).leftJustified(width);
}

// Returns the larger of least and each translated label's length. If "Sample Rate:" translated to
// 21 characters, all four stream rows would pad to 21.
qsizetype widest(std::initializer_list<const char *> texts, qsizetype least)
{
    qsizetype width = least;
    for (const char *t : texts)
        width = qMax(width, label(t).size());
    return width;
}

qsizetype streamWidth()
{
    // The video block and every audio block share this width, so their value columns line up
    // across the blocks.
    return widest({formatLabel, sampleRateLabel, channelsLabel, bitrateLabel}, 18);
}

QString audioSection(const AudioFacts &audio)
{
    const qsizetype width = streamWidth();
    return QStringLiteral("<fieldset align=\"center\"><legend>") +
           label(QT_TRANSLATE_NOOP("FileProperties", "Audio Stream:")) + QStringLiteral("</legend><pre>") +
           row(formatLabel, width) + text(audio.codec) + lineBreak + row(sampleRateLabel, width) +
           number(audio.samplingRate) + lineBreak + row(channelsLabel, width) + number(audio.channels) +
           lineBreak + row(bitrateLabel, width) + number(kbpsFigure(audio.bitRate)) +
           QStringLiteral(" kbps") + QStringLiteral("</pre></fieldset>");
}

} // namespace

// Converts bits per second to whole kilobits: 128000 gives 128, 128500 gives 128 and 129500 gives
// 130. A NaN fails the comparison below and gives 0.
qint64 kbpsFigure(double bitsPerSecond)
{
    // nearbyint follows the default rounding mode, which rounds halves to even.
    const double figure = std::nearbyint(bitsPerSecond / 1000.0);
    // No real bit rate comes near these bounds; a nonsense answer must not overflow the cast.
    return std::fabs(figure) < 1e15 ? qint64(figure) : 0;
}

// Works only on the facts it is given, so a page can be composed without the library.
QString composeReport(const QString &FileName, const ReportFacts &facts)
{
    QString page;
    page += styleAndHead;
    page += text(FileName);
    page += QStringLiteral("</p>");

    const qsizetype width = streamWidth();
    page += QStringLiteral("<fieldset align=\"center\"><legend>") +
            label(QT_TRANSLATE_NOOP("FileProperties", "Video Stream:")) + QStringLiteral("</legend><pre>");
    page += row(formatLabel, width) + text(facts.videoCodec) + lineBreak;
    page += row(bitrateLabel, width) + number(kbpsFigure(facts.videoBitRate)) + QStringLiteral(" kbps");
    page += QStringLiteral("</pre></fieldset>");

    // The first audio stream comes from the flat fields of the facts; moreAudio holds the streams
    // after it.
    page +=
        audioSection({facts.audioCodec, facts.audioSamplingRate, facts.audioChannels, facts.audioBitRate});
    for (const AudioFacts &audio : facts.moreAudio)
        page += audioSection(audio);

    // The metadata block measures its own three labels, from a floor of 10, apart from the stream
    // width.
    const qsizetype metadataWidth = widest({titleLabel, copyrightLabel, genreLabel}, 10);
    page += QStringLiteral("<fieldset align=\"center\"><legend>") +
            label(QT_TRANSLATE_NOOP("FileProperties", "Metadata")) + QStringLiteral("</legend><pre>");
    page += row(titleLabel, metadataWidth) + text(facts.title) + lineBreak;
    page += row(copyrightLabel, metadataWidth) + text(facts.copyright) + lineBreak;
    page += row(genreLabel, metadataWidth) + text(facts.genre);
    page += QStringLiteral("</pre></fieldset>");

    page += QStringLiteral("</body></html>");
    return page;
}

QString buildreport(const QString &FileName)
{
    ReportFacts facts;
    {
        // The probe lives only in this scope, so it is gone before the page is composed.
        const TMediaInfoDll probe(FileName);
        facts.videoCodec = probe.GetVideoCodec();
        facts.videoBitRate = probe.GetVideoBitRate();
        facts.audioCodec = probe.GetAudioCodec(0);
        facts.audioSamplingRate = probe.GetAudioSamplingRate(0);
        facts.audioChannels = probe.GetAudioChannels(0);
        facts.audioBitRate = probe.GetAudioBitRate(0);
        facts.title = probe.GetTitle();
        facts.copyright = probe.GetCopyright();
        facts.genre = probe.GetGenre();
        const qint64 streams = MediaValueToInt(probe.get(MediaInfoLib::General, 0, "AudioCount"), 1);
        // Stream 0 is already in the facts, so the loop starts at 1; a count of 1 or less adds no
        // further audio blocks.
        for (unsigned n = 1; n < streams; ++n)
            facts.moreAudio.append({probe.GetAudioCodec(n), probe.GetAudioSamplingRate(n),
                                    probe.GetAudioChannels(n), probe.GetAudioBitRate(n)});
    }
    return composeReport(FileName, facts);
}
