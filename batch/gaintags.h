#pragma once

#include <QString>

#include <optional>

// A file's measured loudness, written as the tags players level it by.
struct GainTags
{
    double trackLufs = 0;
    double trackPeak = 0; // linear true peak
    std::optional<double> albumLufs;
    std::optional<double> albumPeak;
};

namespace GainTagWriter {

// The formats whose files carry these tags: "mp3", "flac", "ogg" (Vorbis), "opus", "m4a".
bool canTag(const QString &format);

// Writes the ReplayGain tags in the format's own convention, replacing any the file had: ID3v2.4 TXXX
// frames in an MP3, Vorbis comments in FLAC and Ogg Vorbis, iTunes free-form atoms in M4A, and Opus's
// R128 gains relative to -23 LUFS (RFC 7845) with no REPLAYGAIN names. The format is given, not read
// from the name: outputs are tagged under their temporary name. Only the tags change, never the audio.
// False with the reason when the file cannot carry them or could not be written.
bool write(const QString &path, const QString &format, const GainTags &tags, QString *why);

} // namespace GainTagWriter
