#include "batch/playlist.h"
#include "fuzzsupport.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

QStringList pathsOf(const std::vector<Playlist::Entry> &entries)
{
    QStringList paths;
    for (const Playlist::Entry &e : entries) {
        if (e.problem.isEmpty())
            paths << e.path;
    }
    return paths;
}

} // namespace

// A playlist as found on disk, read as ".m3u8" and as ".m3u": whatever it holds, every file it names
// comes out as one clean absolute path, in line order, and a list of them written as a playlist reads
// back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &playlist : {QStringLiteral("/music/list.m3u8"), QStringLiteral("/music/list.m3u")}) {
        const std::vector<Playlist::Entry> entries = Playlist::read(bytes, playlist);
        int line = 0;
        for (const Playlist::Entry &e : entries) {
            require(e.line > line, "entries come in line order, one a line");
            line = e.line;
            require(!e.path.isEmpty(), "an entry names something");
            if (!e.problem.isEmpty())
                continue;
            require(e.path.startsWith(QLatin1Char('/')), "a file's path is absolute");
            require(!e.path.contains(QChar(u'\0')), "a file's path holds no NUL");
            require(!e.path.contains(QLatin1String("//")) && !e.path.contains(QLatin1String("/./")) &&
                        !e.path.endsWith(QLatin1String("/.")),
                    "a file's path has no empty and no \".\" parts");
        }

        // A line break comes only percent-encoded in a file URL; such a name has no line when written.
        std::vector<Playlist::Item> items;
        QStringList writable;
        for (const QString &path : pathsOf(entries)) {
            items.push_back({path, qint64(path.size()) * 997 - 1, path.section(QLatin1Char('/'), -1)});
            if (!path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r')))
                writable << path;
        }
        const Playlist::Written written = Playlist::write(items);
        require(written.leftOut == qsizetype(items.size()) - writable.size(),
                "only the names with a line break are left out");
        require(pathsOf(Playlist::read(written.bytes, playlist)) == writable,
                "a written playlist reads back the same files");
    }
    return 0;
}
