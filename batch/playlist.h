#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// The list as an extended M3U playlist, the form media programs read and write: "#EXTM3U", then for
// each file "#EXTINF:seconds,name" and its path on a line of its own.
namespace Playlist {

// Larger files are refused unread: a playlist of 100,000 files takes a few megabytes.
constexpr qint64 maxBytes = 64 * 1024 * 1024;

// ".m3u8" or ".m3u", in any letter case.
bool isPlaylistName(const QString &name);

// One line of a playlist that names something: a file's absolute path, or what cannot be one and why.
struct Entry
{
    int line = 0;    // from 1
    QString path;    // absolute, or the text as written when there is a problem
    QString problem; // empty for a file to add
};

// A playlist's text, read from the file at playlistPath (absolute): relative entries are taken
// against its folder, and its extension says how the bytes are decoded. Comment lines ("#...") and
// blank ones name nothing.
std::vector<Entry> read(const QByteArray &bytes, const QString &playlistPath);

// The playlist at an absolute path, checked before it is opened: a FIFO is never opened, so nothing
// waits on it, and a file over maxBytes is not read.
struct Loaded
{
    std::vector<Entry> entries;
    QString problem; // why the playlist itself cannot be read, or empty
};
Loaded load(const QString &playlistPath);

struct Item
{
    QString path;
    qint64 durationMs = -1; // negative when not known
    QString name;
};

struct Written
{
    QByteArray bytes; // UTF-8
    int leftOut = 0;  // items whose path holds a line break, which no line of a playlist can hold
};
Written write(const std::vector<Item> &items);

// The file dialogs' filter for playlists.
QString dialogFilter();
// What a person is told when a saved playlist had to leave files out.
QString leftOutText(int count);

} // namespace Playlist
