/*
 * Builds the texts a batch run needs: output file names, save-dialog filters and short extracts of
 * an encoder's output. outputFor decides the target folder and name. It replaces only the
 * extension unless the person set their own name pattern or the file is one of several pieces;
 * otherwise it fills NamePattern fields from the source's tags and the piece. freeNumberedName
 * then finds an unused variant of a name through the caller's taken check.
 */
#include "batchtexts.h"

#include "encoding.h"
#include "listtexts.h"
#include "namepattern.h"

#include "mediainfo/sourceaudio.h"
#include "settings/config.h"
#include "settings/options.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

namespace BatchTexts {

using ListTexts::extensionDot;
using ListTexts::fileNameStart;

namespace {
// A folder name from a file's name: what the name pattern would make of it alone.
QString chapterFolderName(const QString &name)
{
    NamePattern::Fields fields;
    fields.name = name;
    // The "d" extension only serves to run the pattern; cutting two characters drops it together
    // with its dot.
    const QString file = NamePattern::fileName(NamePattern::defaultPattern, fields, QStringLiteral("d"));
    return file.left(file.size() - 2);
}

// The extension replaced, the name cut to leave room for it.
QString withExtension(const QString &path, const QString &extension)
{
    const qsizetype start = fileNameStart(path);
    const qsizetype dot = extensionDot(path);
    const QString stem = path.mid(start, (dot < 0 ? path.size() : dot) - start);
    // For example "/v/clip.mkv" with "mp3" gives "/v/clip.mp3", and a name with no dot keeps all
    // of it as the stem.
    return path.left(start) + NamePattern::fitted(stem, QLatin1Char('.') + extension);
}
} // namespace

QString extensionOf(const config &c)
{
    return Options::formatExtensions().at(Encoding::formatOf(c));
}

QString saveFilterFor(const QString &extension)
{
    const qsizetype format = Options::formatExtensions().indexOf(extension);
    // A known extension takes the filter at the same index. An unknown one gets a generic filter,
    // such as "MP3 files (*.mp3)|*.mp3" for "mp3".
    if (format >= 0)
        return Options::shown({Options::saveFilters().at(format)}).constFirst();
    return QCoreApplication::translate("BatchTexts", "%1 files (*.%2)|*.%2")
        .arg(extension.toUpper(), extension);
}

NamePattern::Fields nameFields(const QString &infile, const SourceAudio &source)
{
    const QString file = infile.mid(fileNameStart(infile));
    const qsizetype dot = extensionDot(file);
    return {dot < 0 ? file : file.left(dot),
            source.title,
            source.artist,
            source.album,
            source.date,
            source.track,
            source.language,
            QString(),
            QString()};
}

Target outputFor(const QString &infile, const config &c, const QString &extension, const QString &subfolder,
                 const SourceAudio *source, const Pieces::Piece *piece)
{
    Target t;
    if (c.samefolder) {
        t.outdir = infile.left(fileNameStart(infile));
        // The extension is swapped below, so the output sits beside the input under a new
        // extension.
        t.outfile = infile;
    } else {
        t.outdir = c.output;
        if (c.keepfolders && !subfolder.isEmpty())
            t.outdir += QDir::separator() + subfolder;
        t.outfile = t.outdir + QDir::separator() + infile.mid(fileNameStart(infile));
    }
    const QString chosenExtension = extension.isEmpty() ? extensionOf(c) : extension;
    // A chapter or a stream of its own means one input gives several outputs, which need names
    // that tell them apart.
    const bool several = piece && (piece->chapter > 0 || !piece->trackTag.isEmpty());
    // The name of old, byte for byte, unless a pattern of the person's own says otherwise.
    QString pattern = c.namepattern.trimmed();
    const bool ownPattern = !pattern.isEmpty() && pattern != NamePattern::defaultPattern;
    if (!ownPattern && !several) {
        t.outfile = withExtension(t.outfile, chosenExtension);
        return t;
    }
    NamePattern::Fields fields = nameFields(infile, source ? *source : SourceAudio());
    QString folder = t.outfile.left(fileNameStart(t.outfile));
    if (piece && piece->chapter > 0) {
        // The pieces of a video go to a folder of its name.
        folder += chapterFolderName(fields.name) + QDir::separator();
        if (!ownPattern)
            pattern = QStringLiteral("{chapter} - {chaptertitle}");
        else if (!pattern.contains(QLatin1String("{chapter}"), Qt::CaseInsensitive))
            pattern = QStringLiteral("{chapter} - ") + pattern;
        // The padding grows with the chapter count so the names sort in order: chapter 7 of 12 is
        // "07", and of 120 it is "007".
        fields.chapter =
            QStringLiteral("%1").arg(piece->chapter, piece->chapters >= 100 ? 3 : 2, 10, QLatin1Char('0'));
        // An untitled chapter falls back to the video's own name, so the name never lacks a title.
        fields.chapterTitle = piece->chapterTitle.trimmed().isEmpty() ? fields.name : piece->chapterTitle;
    } else if (!ownPattern) {
        pattern = QStringLiteral("{name}");
    }
    QString tail;
    if (piece && !piece->trackTag.isEmpty()) {
        // Each stream has a file of its own: the names tell them apart, however long the rest is.
        fields.lang = piece->trackTag;
        // Without a {lang} field the tag is passed as a tail, such as " [eng]", and is kept
        // however long the rest is.
        if (!pattern.contains(QLatin1String("{lang}"), Qt::CaseInsensitive))
            tail = QStringLiteral(" [%1]").arg(piece->trackTag);
    }
    t.outfile = folder + NamePattern::fileName(pattern, fields, chosenExtension, tail);
    return t;
}

QString lastLines(const QString &text, int count)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    const QStringList lines = text.split(lineBreaks, Qt::SkipEmptyParts);
    // Blank lines are skipped first, so count means lines with text; with fewer lines all of them
    // are returned, and a count of zero gives empty text.
    return lines.mid(qMax(0, lines.size() - count)).join(QLatin1Char('\n')).trimmed();
}

QString withoutClosingWords(const QString &text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    static const QRegularExpression closing(
        QStringLiteral("^(Conversion failed!|Exiting normally.*|Last message repeated \\d+ times?|"
                       "(size|frame)=.*time=.*|video:\\S+ audio:\\S+ .*|\\[\\w+ @ 0x[0-9a-f]+\\] \\d+ frames "
                       "left in the queue on closing)$"));
    QStringList lines = text.split(lineBreaks, Qt::SkipEmptyParts);
    // Only trailing closing lines are taken off, so the last line left is usually the one that
    // says what went wrong.
    while (!lines.isEmpty() &&
           (lines.last().trimmed().isEmpty() || closing.match(lines.last().trimmed()).hasMatch()))
        lines.removeLast();
    // When every line is a closing line, the whole text is kept rather than nothing.
    return lines.isEmpty() ? text.trimmed() : lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace BatchTexts

QString freeNumberedName(const QString &path, const std::function<bool(const QString &)> &taken, bool folder)
{
    const qsizetype start = ListTexts::fileNameStart(path);
    qsizetype dot = folder ? -1 : ListTexts::extensionDot(path);
    if (dot < 0)
        dot = path.size();
    // The number is never cut away, nor a track's " [eng]" before it: the rest makes room for them.
    QString stem = path.mid(start, dot - start);
    QString kept;
    // The tag is kept only when it follows some name, so a stem of just " [x]" is numbered as a
    // whole.
    if (const qsizetype tag = stem.lastIndexOf(QLatin1String(" [")); tag > 0 && stem.endsWith(u']')) {
        kept = stem.mid(tag);
        stem.truncate(tag);
    }
    // The number counts up from 1: "clip [eng].mkv" first tries "clip [eng] (1).mkv" and returns
    // the first one taken rejects.
    for (int n = 1;; ++n) {
        const QString candidate =
            path.left(start) +
            NamePattern::fitted(stem, kept + QStringLiteral(" (%1)").arg(n) + path.mid(dot));
        if (!taken(candidate))
            return candidate;
    }
}
