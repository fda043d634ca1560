#include "playlist.h"

#include "inputpaths.h"
#include "listtexts.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace Playlist {

namespace {

const QString notLocal = QStringLiteral("a URL, not a local file");

bool endsWithCaseless(const QString &name, QLatin1StringView suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

// Decoded as its name and first bytes say: ".m3u8" and a byte order mark mean UTF-8. A plain ".m3u"
// was Latin-1 for the programs that made the form up, and UTF-8 for most that write it now: UTF-8
// when its bytes are valid UTF-8, else Latin-1 (where every byte is a character).
QString decode(QByteArrayView bytes, const QString &playlistPath)
{
    const QByteArrayView bom("\xEF\xBB\xBF");
    const bool marked = bytes.startsWith(bom);
    if (marked)
        bytes = bytes.sliced(bom.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError() && !marked && !endsWithCaseless(playlistPath, QLatin1StringView(".m3u8")))
        return QString::fromLatin1(bytes);
    return text;
}

// "http:", "rtsp:", ...: letters, digits, "+", "-" and "." after a letter. One letter is a drive.
qsizetype schemeEnd(QStringView line)
{
    if (line.isEmpty() || !line.front().isLetter() || line.front().unicode() > 0x7f)
        return -1;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if (c == u':')
            return i >= 2 ? i : -1;
        const bool letterOrDigit =
            (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit && c != u'+' && c != u'-' && c != u'.')
            return -1;
    }
    return -1;
}

// "file:///a%20b" -> "/a b"; nothing when the URL names a file on another computer.
std::optional<QString> localPathOf(QStringView afterScheme)
{
    QStringView rest = afterScheme;
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf(u'/');
        const QStringView host = slash < 0 ? rest : rest.first(slash);
        if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
            return std::nullopt;
        rest = slash < 0 ? QStringView() : rest.sliced(slash);
    }
    // The query and fragment name no part of the file; a "#" or "?" in a name comes percent-encoded.
    qsizetype cut = rest.size();
    for (qsizetype i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'?' || rest[i] == u'#') {
            cut = i;
            break;
        }
    }
    return QString::fromUtf8(QByteArray::fromPercentEncoding(rest.first(cut).toUtf8()));
}

Entry entryOf(int line, QStringView text, const QString &folder)
{
    if (text.contains(QChar(u'\0')))
        return {line, text.toString(), QStringLiteral("not a valid file name")};
    const qsizetype colon = schemeEnd(text);
    if (colon > 0) {
        const QStringView scheme = text.first(colon);
        const QStringView rest = text.sliced(colon + 1);
        if (scheme.compare(u"file", Qt::CaseInsensitive) == 0 && rest.startsWith(u'/')) {
            const std::optional<QString> local = localPathOf(rest);
            if (!local)
                return {line, text.toString(), notLocal};
            const QString &path = *local;
            if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0')))
                return {line, text.toString(), QStringLiteral("not a valid file name")};
            return {line, InputPaths::absoluteName(path, folder), QString()};
        }
        // Nothing is fetched: a playlist names the files on this computer.
        if (rest.startsWith(u"//"))
            return {line, text.toString(), notLocal};
    }
    return {line, InputPaths::absoluteName(text.toString(), folder), QString()};
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool isPlaylistName(const QString &name)
{
    return endsWithCaseless(name, QLatin1StringView(".m3u8")) ||
           endsWithCaseless(name, QLatin1StringView(".m3u"));
}

std::vector<Entry> read(const QByteArray &bytes, const QString &playlistPath)
{
    const QString text = decode(bytes, playlistPath);
    QString folder = playlistPath.left(ListTexts::fileNameStart(playlistPath));
    if (folder.isEmpty())
        folder = QStringLiteral("/");
    std::vector<Entry> entries;
    int line = 0;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (start <= size) {
        // Lines end in LF, CRLF or CR.
        qsizetype end = start;
        while (end < size && text[end] != u'\n' && text[end] != u'\r')
            ++end;
        ++line;
        QStringView view = QStringView(text).sliced(start, end - start);
        while (!view.isEmpty() && (view.front() == u' ' || view.front() == u'\t'))
            view = view.sliced(1);
        if (!view.isEmpty() && !view.startsWith(u'#'))
            entries.push_back(entryOf(line, view, folder));
        if (end < size && text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return entries;
}

Loaded load(const QString &playlistPath)
{
    const QByteArray name = QFile::encodeName(playlistPath);
    // Looked at first, so a FIFO or a device is never opened; checked again on what was opened, should
    // the name have changed hands meanwhile.
    const InputPaths::Entry what = InputPaths::examine(playlistPath);
    if (what.kind != InputPaths::Entry::File)
        return {{},
                what.kind == InputPaths::Entry::Folder ? QStringLiteral("not a regular file") : what.reason};
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {{}, QStringLiteral("cannot read the file: ") + errorText(errno)};
    const auto tooLarge = QStringLiteral("the playlist is larger than %1 MB").arg(maxBytes / (1024 * 1024));
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {{}, QStringLiteral("not a regular file")};
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        return {{}, tooLarge};
    }
    QByteArray bytes;
    bytes.resize(qsizetype(st.st_size) + 1);
    qsizetype got = 0;
    for (;;) {
        // The file may grow while it is read: never past the limit.
        if (got == bytes.size()) {
            if (got > maxBytes)
                break;
            bytes.resize(qMin<qsizetype>(maxBytes + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return {{}, QStringLiteral("cannot read the file: ") + errorText(error)};
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got > maxBytes)
        return {{}, tooLarge};
    bytes.truncate(got);
    return {read(bytes, playlistPath), QString()};
}

Written write(const std::vector<Item> &items)
{
    Written written;
    written.bytes = "#EXTM3U\n";
    for (const Item &item : items) {
        if (item.path.contains(QLatin1Char('\n')) || item.path.contains(QLatin1Char('\r'))) {
            ++written.leftOut;
            continue;
        }
        QString name = item.name;
        name.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        const qint64 seconds = item.durationMs < 0 ? -1 : item.durationMs / 1000;
        written.bytes +=
            "#EXTINF:" + QByteArray::number(seconds) + ',' + name.toUtf8() + '\n' + item.path.toUtf8() + '\n';
    }
    return written;
}

QString dialogFilter()
{
    return QCoreApplication::translate("Playlist", "Playlists") +
           QStringLiteral(" (*.m3u8,*.m3u)|*.m3u8;*.m3u");
}

QString leftOutText(int count)
{
    // English has its singular in a text of its own; %n gives each language its plural forms.
    return count == 1
               ? QCoreApplication::translate("Playlist",
                                             "1 file was left out of the playlist: its name holds a "
                                             "line break, which a line of a playlist cannot hold.")
               : QCoreApplication::translate("Playlist",
                                             "%n files were left out of the playlist: their names hold "
                                             "a line break, which a line of a playlist cannot hold.",
                                             nullptr, count);
}

} // namespace Playlist
