/*
 * Gives the batch list its texts and name rules: which file names it accepts, how a path becomes a
 * caption, how names sort, and the captions, times and dialog filter it shows. One table of
 * extensions, video then audio, feeds both the accepted names and the dialog's catch-all "Video
 * Files" entry. A name's extension is only looked for after its last slash, so fileNameStart
 * underlies extensionDot, caption and isAcceptedName.
 */
#include "listtexts.h"

#include <QCoreApplication>
#include <QStringList>

namespace ListTexts {

namespace {

// Only A to Z are lowered, so the extension check does not depend on the current locale.
QString asciiLower(QString s)
{
    for (QChar &c : s) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return s;
}
} // namespace

// Index just past the last slash, or 0 when there is none, so "movie.mkv" starts at 0.
qsizetype fileNameStart(const QString &path)
{
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

// A dot in a folder name does not count: "/a.b/file" gives -1, while "/x/movie.mkv" gives the
// index of ".mkv".
qsizetype extensionDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= fileNameStart(path) ? dot : -1;
}

namespace {
// The first eleven are the list's own since its first version and keep their order.
const char *const videoExtensions[] = {"avi", "div", "divx", "mpg",  "mpeg", "m4v",  "wmv",  "asf", "mkv",
                                       "dat", "mov", "mp4",  "webm", "ts",   "m2ts", "mts",  "flv", "f4v",
                                       "3gp", "3g2", "vob",  "ogv",  "ogm",  "rm",   "rmvb", "mxf", "nut"};
const char *const audioExtensions[] = {"m4a", "mka", "opus", "oga", "ogg", "flac",
                                       "wav", "mp3", "mp2",  "aac", "ac3", "wma"};
} // namespace

// Built once, on the first call, as dotted extensions such as ".mkv". "clip.Mp4" is accepted
// because ".Mp4" is lowered to ".mp4"; a name with no dot after its last slash never is.
bool isAcceptedName(const QString &name)
{
    static const QStringList extensions = [] {
        QStringList all;
        for (const char *e : videoExtensions)
            all << QLatin1Char('.') + QLatin1String(e);
        for (const char *e : audioExtensions)
            all << QLatin1Char('.') + QLatin1String(e);
        return all;
    }();
    const qsizetype dot = extensionDot(name);
    return dot >= 0 && extensions.contains(asciiLower(name.mid(dot)));
}

// The file name without its folder and last extension: "/x/movie.part1.mkv" gives "movie.part1",
// and "/x/.mkv" gives an empty caption.
QString caption(const QString &path)
{
    const qsizetype start = fileNameStart(path);
    const qsizetype dot = extensionDot(path);
    return path.mid(start, dot < 0 ? -1 : dot - start);
}

// Digit runs compare by value and everything else compares case-folded, so "file9" sorts before
// "file10".
bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Leading zeros aside, a longer run is a bigger number.
            QStringView x = QStringView(a).mid(i, ei - i);
            QStringView y = QStringView(b).mid(j, ej - j);
            while (x.size() > 1 && x.front() == u'0')
                x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0')
                y = y.mid(1);
            // With the zeros gone, "007" and "7" are the same number and the loop goes on past
            // both runs.
            if (x.size() != y.size())
                return x.size() < y.size();
            if (const int c = x.compare(y); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y;
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter remainder sorts first: "ab" before
    // "abc".
    if ((a.size() - i) != (b.size() - j))
        return a.size() - i < b.size() - j;
    // Names equal under these rules, such as "a007" and "a7", still get a fixed order from the
    // plain comparison, which puts "a007" first.
    return a < b;
}

// trackCaption(2, "eng", "", 6, " Main  ") gives "2: eng · 6 channels · Main" untranslated. Empty
// parts drop out, and a count of 0 or less shows no channels.
QString trackCaption(int number, const QString &language, const QString &codec, int channels,
                     const QString &title)
{
    QStringList parts{language, codec};
    if (channels > 0)
        parts << (channels == 1 ? QCoreApplication::translate("ListTexts", "1 channel")
                                : QCoreApplication::translate("ListTexts", "%n channels", nullptr, channels));
    parts << title.simplified();
    // Qt counts an empty string as equal to a null one, so empty language, codec or title parts
    // are removed here.
    parts.removeAll(QString());
    return QStringLiteral("%1: ").arg(number) + parts.join(QStringLiteral(" \u00b7 "));
}

QString format(const QString &videoCodec, const QString &audioCodec)
{
    return videoCodec + QLatin1Char('/') + audioCodec;
}

// Minutes are not wrapped into hours: 125500 ms gives "2:05", and 3725000 ms gives "62:05".
QString duration(qint64 milliseconds)
{
    const qint64 seconds = milliseconds / 1000;
    return QString::asprintf("%d:%.2d", int(seconds / 60), int(seconds % 60));
}

QString addFilesFilter()
{
    // A kind's name, the patterns its name shows and the patterns it takes.
    static const char *const kinds[][3] = {
        {QT_TRANSLATE_NOOP("ListTexts", "AVI Files"), "*.avi", "*.avi"},
        {QT_TRANSLATE_NOOP("ListTexts", "DivX Files"), "*.div,*.divx", "*.div;*.divx"},
        {QT_TRANSLATE_NOOP("ListTexts", "MPEG Files"), "*.mpg,*.mpeg,*.m4v", "*.mpg;*.mpeg;*.m4v"},
        {QT_TRANSLATE_NOOP("ListTexts", "Windows Media Video"), "*.wmv,*.asf", "*.wmv;*.asf"},
        {QT_TRANSLATE_NOOP("ListTexts", "Matroska Files"), "*.mkv", "*.mkv; "},
        {QT_TRANSLATE_NOOP("ListTexts", "VideoCD Files"), "*.dat", "*.dat"},
        {QT_TRANSLATE_NOOP("ListTexts", "QuickTime Files"), "*.mov", "*.mov"},
        {QT_TRANSLATE_NOOP("ListTexts", "MPEG-4 Files"), "*.mp4,*.3gp,*.3g2", "*.mp4;*.3gp;*.3g2"},
        {QT_TRANSLATE_NOOP("ListTexts", "WebM Files"), "*.webm", "*.webm"},
        {QT_TRANSLATE_NOOP("ListTexts", "MPEG Transport Streams"), "*.ts,*.m2ts,*.mts", "*.ts;*.m2ts;*.mts"},
        {QT_TRANSLATE_NOOP("ListTexts", "Flash Video"), "*.flv,*.f4v", "*.flv;*.f4v"},
        {QT_TRANSLATE_NOOP("ListTexts", "DVD Video"), "*.vob", "*.vob"},
        {QT_TRANSLATE_NOOP("ListTexts", "Ogg Video"), "*.ogv,*.ogm", "*.ogv;*.ogm"},
        {QT_TRANSLATE_NOOP("ListTexts", "RealMedia Files"), "*.rm,*.rmvb", "*.rm;*.rmvb"},
        {QT_TRANSLATE_NOOP("ListTexts", "MXF and NUT Files"), "*.mxf,*.nut", "*.mxf;*.nut"},
        {QT_TRANSLATE_NOOP("ListTexts", "Audio Files"),
         "*.m4a,*.mka,*.opus,*.oga,*.ogg,*.flac,*.wav,*.mp3,*.mp2,*.aac,*.ac3,*.wma",
         "*.m4a;*.mka;*.opus;*.oga;*.ogg;*.flac;*.wav;*.mp3;*.mp2;*.aac;*.ac3;*.wma"},
        {QT_TRANSLATE_NOOP("ListTexts", "All files"), "*", "*"},
    };
    // The first entry covers every accepted extension, taken from the same tables as
    // isAcceptedName.
    QStringList all;
    for (const char *e : videoExtensions)
        all << QStringLiteral("*.") + QLatin1String(e);
    for (const char *e : audioExtensions)
        all << QStringLiteral("*.") + QLatin1String(e);
    QStringList parts{QCoreApplication::translate("ListTexts", "Video Files") + QLatin1Char(' '),
                      all.join(QLatin1Char(';'))};
    for (const auto &[name, named, patterns] : kinds) {
        parts << QStringLiteral("%1 (%2)").arg(QCoreApplication::translate("ListTexts", name),
                                               QLatin1String(named))
              << QLatin1String(patterns);
    }
    // The result alternates labels and their patterns, each separated by "|": "Video Files
    // |*.avi;...|AVI Files (*.avi)|*.avi|...".
    return parts.join(QLatin1Char('|'));
}

} // namespace ListTexts
