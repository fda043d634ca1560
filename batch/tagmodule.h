#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Writing loudness tags with TagLib lives in a module of its own (tolvane-tags.so beside the program),
// loaded the first time a file is tagged: most windows never tag anything.
namespace TagModule {

struct Fields
{
    QList<std::pair<QString, QString>> replayGain; // name and value, in the ReplayGain convention
    int r128Track = 0;                             // Opus's, Q7.8 relative to -23 LUFS
    std::optional<int> r128Album;
};

// Replaces the file's loudness tags with these in the convention of its kind ("mp3", "m4a", "flac",
// "opus", "ogg"); false when it could not be written.
using Function = bool (*)(const QByteArray &path, const QString &kind, const Fields &fields);

} // namespace TagModule
