// The module that writes loudness tags with TagLib (tagmodule.h).
#include "tagmodule.h"

#include <QStringList>

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace {

// Built from the UTF-8 bytes of the QString, so characters outside Latin-1 in names and values
// survive.
TagLib::String text(const QString &s)
{
    return TagLib::String(s.toStdString(), TagLib::String::UTF8);
}

// Taggers write the names in capitals or in small letters; players read either.
QStringList spellingsOf(const char *name)
{
    return {QString::fromLatin1(name), QString::fromLatin1(name).toLower()};
}

// All five names are cleared before writing, whatever subset Fields holds, so a value from an
// earlier tagging cannot outlive a write that leaves it out.
const char *const allReplayGainNames[] = {"REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK",
                                          "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_PEAK",
                                          "REPLAYGAIN_REFERENCE_LOUDNESS"};

// For Opus only the R128 fields are written, and every ReplayGain field is removed. For the other
// kinds the R128 fields are removed and the ReplayGain pairs are added.
void replaceComments(TagLib::Ogg::XiphComment *comment, const TagModule::Fields &t, bool opus)
{
    // Whatever spelling a tagger left, one of each remains: ours.
    for (const char *name : allReplayGainNames)
        comment->removeFields(name);
    comment->removeFields("R128_TRACK_GAIN");
    comment->removeFields("R128_ALBUM_GAIN");
    if (opus) {
        comment->addField("R128_TRACK_GAIN", TagLib::String::number(t.r128Track));
        if (t.r128Album)
            comment->addField("R128_ALBUM_GAIN", TagLib::String::number(*t.r128Album));
        return;
    }
    for (const auto &[name, value] : t.replayGain)
        comment->addField(text(name), text(value));
}

// The false argument skips reading audio properties, which tagging does not need. ID3v2Tag(true)
// creates the tag when the file has none.
bool writeMp3(const QByteArray &path, const TagModule::Fields &t)
{
    TagLib::MPEG::File file(path.constData(), false);
    if (!file.isValid())
        return false;
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag(true);
    for (const char *name : allReplayGainNames) {
        for (const QString &spelling : spellingsOf(name)) {
            // find restarts after each removal, so every frame with that description goes,
            // including duplicates.
            while (auto *frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, text(spelling)))
                tag->removeFrame(frame);
        }
    }
    for (const auto &[name, value] : t.replayGain) {
        // addFrame hands the frame to the tag, which owns it from then on.
        auto *frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription(text(name));
        frame->setText(text(value));
        tag->addFrame(frame);
    }
    // Other tags the file has (ID3v1, APE) stay as they are.
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
}

// tag() can be null, so the file is refused before it is used. Names are written in lower case as
// iTunes freeform atoms.
bool writeM4a(const QByteArray &path, const TagModule::Fields &t)
{
    TagLib::MP4::File file(path.constData(), false);
    if (!file.isValid() || !file.tag())
        return false;
    TagLib::MP4::Tag *tag = file.tag();
    for (const char *name : allReplayGainNames) {
        for (const QString &spelling : spellingsOf(name))
            tag->removeItem(text(QStringLiteral("----:com.apple.iTunes:") + spelling));
    }
    for (const auto &[name, value] : t.replayGain)
        tag->setItem(TagLib::String("----:com.apple.iTunes:") + text(name.toLower()),
                     TagLib::MP4::Item(TagLib::StringList(text(value))));
    return file.save();
}

// Anything other than mp3, m4a, flac or opus is opened as Ogg Vorbis. A file that is not valid as
// its kind returns false without being saved.
bool writeTags(const QByteArray &path, const QString &kind, const TagModule::Fields &fields)
{
    bool written = false;
    if (kind == QLatin1String("mp3")) {
        written = writeMp3(path, fields);
    } else if (kind == QLatin1String("m4a")) {
        written = writeM4a(path, fields);
    } else if (kind == QLatin1String("flac")) {
        TagLib::FLAC::File file(path.constData(), false);
        if (file.isValid()) {
            replaceComments(file.xiphComment(true), fields, false);
            written = file.save();
        }
    } else if (kind == QLatin1String("opus")) {
        TagLib::Ogg::Opus::File file(path.constData(), false);
        if (file.isValid() && file.tag()) {
            replaceComments(file.tag(), fields, true);
            written = file.save();
        }
    } else {
        TagLib::Ogg::Vorbis::File file(path.constData(), false);
        if (file.isValid() && file.tag()) {
            replaceComments(file.tag(), fields, false);
            written = file.save();
        }
    }
    return written;
}

} // namespace

// Exported with C linkage so the loader can find it by its unmangled name. It returns the writer,
// with the TagModule::Function type.
extern "C" Q_DECL_EXPORT TagModule::Function tolvaneWriteTags()
{
    return &writeTags;
}
