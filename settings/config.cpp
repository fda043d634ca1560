/*
 * Moves the program's options between a config struct and a SettingsStore, one text value per
 * name. LoadConfig first makes sure the settings group exists on disk, then reads each field
 * through a typed reader that parses the text and throws EStoreError on bad text. readInto catches
 * that, puts the default in place and keeps only the first message, so one bad value never stops
 * the rest from loading. SaveConfig writes every field back as text in forms the readers accept,
 * flags as "1"/"0" and numbers in shortest form, then flushes once and throws if the file could
 * not be replaced. The overloads without a store work on the program's own file.
 */
#include "config.h"

#include "options.h"
#include "platform/environment.h"
#include "store.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// These two names give the folder and file name of the program's settings through
// programSettingsPath.
const QString organisation = QStringLiteral("Morvexa");
const QString application = QStringLiteral("quorrel");

// Reads one value; a bad one leaves the default and is remembered, so the rest still load.
template <typename Reader, typename T>
void readInto(Reader reader, const SettingsStore &store, const QString &name, T &field, const T &fallback,
              QString *error)
{
    // A reader returns nullopt when the name is absent; that takes the fallback without recording
    // any error.
    try {
        const auto value = reader(store, name);
        // The cast turns the reader's type into the field's, such as an optional qint32 into an
        // int field or an optional bool into a bool.
        field = value ? static_cast<T>(*value) : fallback;
    } catch (const EStoreError &e) {
        field = fallback;
        // Only the first message is kept: if "width" and "jobs" are both bad, *error names
        // "width", read earlier. A message already placed by LoadConfig from readError is never
        // replaced.
        if (error && error->isEmpty())
            *error = e.message();
    }
}

// A reader of a number written as "-18" or "-16.5" within [lowest, highest]; anything else is told
// rather than used as though it had been chosen.
auto numberWithin(double lowest, double highest)
{
    return [lowest, highest](const SettingsStore &store, const QString &name) -> std::optional<double> {
        const std::optional<QString> text = store.read(name);
        if (!text)
            return std::nullopt;
        // Accepts "-18", "-16.5", "+3." and ".5", with spaces around them; rejects an exponent
        // such as "1e3", a comma such as "-16,5", and empty text. Static, so it is compiled once.
        static const QRegularExpression decimal(
            QStringLiteral("^\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*$"));
        if (!decimal.match(*text).hasMatch())
            throw EStoreError(
                QCoreApplication::translate("Settings", "Invalid data type for '%1'").arg(name));
        const double value = text->trimmed().toDouble();
        // Both bounds are inclusive: with the loudness target limits -40 and -5, "-40" passes and
        // "-4" throws, so the field keeps its default.
        if (!(value >= lowest && value <= highest))
            throw EStoreError(
                QCoreApplication::translate("Settings", "Failed to get data for '%1'").arg(name));
        return value;
    };
}

// A reader of a position in a fixed list of choices; one past the list is told the same way.
auto integerWithin(int lowest, int highest)
{
    return [lowest, highest](const SettingsStore &store, const QString &name) -> std::optional<qint32> {
        // readInteger has already rejected non-integers and values outside qint32; this adds the
        // bounds. With 0..2, a stored "3" throws and the field falls back.
        const std::optional<qint32> value = readInteger(store, name);
        if (value && (*value < lowest || *value > highest))
            throw EStoreError(
                QCoreApplication::translate("Settings", "Failed to get data for '%1'").arg(name));
        return value;
    };
}

QString numberText(double value)
{
    // FloatingPointShortest gives the fewest digits that read back to the same double: -18 becomes
    // "-18" and -16.5 becomes "-16.5", the forms numberWithin accepts.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString flagText(bool b)
{
    // readFlag treats any non-zero integer as true, so "1" and "0" read back as the same flags.
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

std::unique_ptr<SettingsStore> openProgramStore()
{
    // Each call makes a new store, which reads the file as it is at that moment.
    return std::make_unique<FileSettingsStore>(programSettingsPath());
}

QString programSettingsPath()
{
    return FileSettingsStore::filePathFor(organisation, application);
}

QString GetMusicFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation).trimmed();
}

config LoadConfig(SettingsStore &store, QString *error)
{
    config c;
    const QString music = GetMusicFolder();
    // createKey writes the empty group to disk when it is missing, so a later SaveConfig finds
    // keyExists true. Its result is ignored here; if it failed, SaveConfig on a store without the
    // group writes nothing.
    store.createKey();
    // readError holds text only when the file could not be read when the store was made; taken
    // first, it wins over any reader's message.
    if (error && error->isEmpty())
        *error = store.readError();

    // A default-constructed config, so its member initialisers supply the fallbacks; the string
    // fields without one get explicit fallbacks below.
    const config d;
    readInto(readString, store, QStringLiteral("path"), c.path, Environment::programFolder(), error);
    readInto(readString, store, QStringLiteral("user"), c.user, QStringLiteral("User"), error);
    readInto(readString, store, QStringLiteral("bitrate"), c.bitrate, QStringLiteral("1394"), error);
    readInto(readString, store, QStringLiteral("output"), c.output, music, error);
    // Must follow the "path" line: the fallback for "recent" is c.path as just loaded, or as
    // defaulted when "path" was absent or bad.
    readInto(readString, store, QStringLiteral("recent"), c.recent, c.path, error);
    readInto(readFlag, store, QStringLiteral("samefolder"), c.samefolder, d.samefolder, error);
    readInto(readInteger, store, QStringLiteral("width"), c.width, d.width, error);
    readInto(readInteger, store, QStringLiteral("height"), c.height, d.height, error);
    readInto(readFlag, store, QStringLiteral("openfolder"), c.openfolder, d.openfolder, error);
    // Five names, col0 to col4, one per element of config::col; SaveConfig uses the same names.
    for (int i = 0; i < 5; ++i)
        readInto(readInteger, store, QStringLiteral("col%1").arg(i), c.col[i], d.col[i], error);
    // Plain readInteger: any qint32 is accepted here for "codec" and the encoder positions, so
    // this function does not check them against their lists.
    readInto(readInteger, store, QStringLiteral("codec"), c.codec, d.codec, error);
    readInto(readInteger, store, QStringLiteral("mp3srate"), c.mp3srate, d.mp3srate, error);
    readInto(readInteger, store, QStringLiteral("mp3mode"), c.mp3mode, d.mp3mode, error);
    readInto(readInteger, store, QStringLiteral("mp3bitrate"), c.mp3bitrate, d.mp3bitrate, error);
    readInto(readInteger, store, QStringLiteral("wavsrate"), c.wavsrate, d.wavsrate, error);
    readInto(readInteger, store, QStringLiteral("wavmode"), c.wavmode, d.wavmode, error);
    readInto(readFlag, store, QStringLiteral("recurse"), c.recurse, d.recurse, error);
    readInto(readFlag, store, QStringLiteral("askoverwrite"), c.askoverwrite, d.askoverwrite, error);
    readInto(readInteger, store, QStringLiteral("jobs"), c.jobs, d.jobs, error);
    readInto(readInteger, store, QStringLiteral("existing"), c.existing, d.existing, error);
    readInto(readInteger, store, QStringLiteral("stalltimeout"), c.stalltimeout, d.stalltimeout, error);
    readInto(readInteger, store, QStringLiteral("mp3vbr"), c.mp3vbr, d.mp3vbr, error);
    readInto(readInteger, store, QStringLiteral("aacsrate"), c.aacsrate, d.aacsrate, error);
    readInto(readInteger, store, QStringLiteral("aacmode"), c.aacmode, d.aacmode, error);
    readInto(readInteger, store, QStringLiteral("aacbitrate"), c.aacbitrate, d.aacbitrate, error);
    readInto(readInteger, store, QStringLiteral("opussrate"), c.opussrate, d.opussrate, error);
    readInto(readInteger, store, QStringLiteral("opusmode"), c.opusmode, d.opusmode, error);
    readInto(readInteger, store, QStringLiteral("opusbitrate"), c.opusbitrate, d.opusbitrate, error);
    readInto(readInteger, store, QStringLiteral("flacsrate"), c.flacsrate, d.flacsrate, error);
    readInto(readInteger, store, QStringLiteral("flacmode"), c.flacmode, d.flacmode, error);
    readInto(readInteger, store, QStringLiteral("flaclevel"), c.flaclevel, d.flaclevel, error);
    readInto(readInteger, store, QStringLiteral("vorbissrate"), c.vorbissrate, d.vorbissrate, error);
    readInto(readInteger, store, QStringLiteral("vorbismode"), c.vorbismode, d.vorbismode, error);
    readInto(readInteger, store, QStringLiteral("vorbisquality"), c.vorbisquality, d.vorbisquality, error);
    readInto(readFlag, store, QStringLiteral("smartcopy"), c.smartcopy, d.smartcopy, error);
    readInto(readInteger, store, QStringLiteral("cover"), c.cover, d.cover, error);
    readInto(readFlag, store, QStringLiteral("keepfolders"), c.keepfolders, d.keepfolders, error);
    readInto(readString, store, QStringLiteral("namepattern"), c.namepattern, d.namepattern, error);
    readInto(readInteger, store, QStringLiteral("track"), c.track, d.track, error);
    readInto(readString, store, QStringLiteral("tracklangs"), c.tracklangs, d.tracklangs, error);
    readInto(readFlag, store, QStringLiteral("chapters"), c.chapters, d.chapters, error);
    readInto(readString, store, QStringLiteral("lastfolder"), c.lastfolder, d.lastfolder, error);
    // The bounds come from Options::Loudness, so only 0, 1 or 2 is taken; anything else leaves
    // d.loudness, 0.
    readInto(integerWithin(int(Options::Loudness::Off), int(Options::Loudness::Normalize)), store,
             QStringLiteral("loudness"), c.loudness, d.loudness, error);
    // Example: "-23" is taken; "-50" lies below -40 and leaves the default -18.
    readInto(numberWithin(Options::lowestLoudnessTarget, Options::highestLoudnessTarget), store,
             QStringLiteral("loudnesstarget"), c.loudnesstarget, d.loudnesstarget, error);
    readInto(numberWithin(Options::lowestPeakCeiling, Options::highestPeakCeiling), store,
             QStringLiteral("peakceiling"), c.peakceiling, d.peakceiling, error);
    readInto(readFlag, store, QStringLiteral("keeplist"), c.keeplist, d.keeplist, error);
    return c;
}

config LoadConfig(QString *error)
{
    // The store is a temporary that lives until LoadConfig returns.
    return LoadConfig(*openProgramStore(), error);
}

void SaveConfig(SettingsStore &store, config c)
{
    // keyExists rereads the file. It is false when the file is unreadable now or was at
    // construction, is missing, or lacks the group; then nothing is written and nothing is thrown.
    if (!store.keyExists())
        return;
    // put only stages a value in the store's document and pending writes; the file changes at
    // flush.
    const auto put = [&store](const QString &name, const QString &value) { store.write(name, value); };
    // Plain decimal text, the form readInteger accepts.
    const auto putInt = [&put](const QString &name, int value) { put(name, QString::number(value)); };
    put(QStringLiteral("path"), c.path);
    put(QStringLiteral("user"), c.user);
    put(QStringLiteral("bitrate"), c.bitrate);
    put(QStringLiteral("output"), c.output);
    put(QStringLiteral("recent"), c.recent);
    put(QStringLiteral("samefolder"), flagText(c.samefolder));
    putInt(QStringLiteral("width"), c.width);
    putInt(QStringLiteral("height"), c.height);
    put(QStringLiteral("openfolder"), flagText(c.openfolder));
    for (int i = 0; i < 5; ++i)
        putInt(QStringLiteral("col%1").arg(i), c.col[i]);
    putInt(QStringLiteral("codec"), c.codec);
    putInt(QStringLiteral("mp3srate"), c.mp3srate);
    putInt(QStringLiteral("mp3mode"), c.mp3mode);
    putInt(QStringLiteral("mp3bitrate"), c.mp3bitrate);
    putInt(QStringLiteral("wavsrate"), c.wavsrate);
    putInt(QStringLiteral("wavmode"), c.wavmode);
    put(QStringLiteral("recurse"), flagText(c.recurse));
    put(QStringLiteral("askoverwrite"), flagText(c.askoverwrite));
    putInt(QStringLiteral("jobs"), c.jobs);
    putInt(QStringLiteral("existing"), c.existing);
    putInt(QStringLiteral("stalltimeout"), c.stalltimeout);
    putInt(QStringLiteral("mp3vbr"), c.mp3vbr);
    putInt(QStringLiteral("aacsrate"), c.aacsrate);
    putInt(QStringLiteral("aacmode"), c.aacmode);
    putInt(QStringLiteral("aacbitrate"), c.aacbitrate);
    putInt(QStringLiteral("opussrate"), c.opussrate);
    putInt(QStringLiteral("opusmode"), c.opusmode);
    putInt(QStringLiteral("opusbitrate"), c.opusbitrate);
    putInt(QStringLiteral("flacsrate"), c.flacsrate);
    putInt(QStringLiteral("flacmode"), c.flacmode);
    putInt(QStringLiteral("flaclevel"), c.flaclevel);
    putInt(QStringLiteral("vorbissrate"), c.vorbissrate);
    putInt(QStringLiteral("vorbismode"), c.vorbismode);
    putInt(QStringLiteral("vorbisquality"), c.vorbisquality);
    put(QStringLiteral("smartcopy"), flagText(c.smartcopy));
    putInt(QStringLiteral("cover"), c.cover);
    put(QStringLiteral("keepfolders"), flagText(c.keepfolders));
    put(QStringLiteral("namepattern"), c.namepattern);
    putInt(QStringLiteral("track"), c.track);
    put(QStringLiteral("tracklangs"), c.tracklangs);
    put(QStringLiteral("chapters"), flagText(c.chapters));
    put(QStringLiteral("lastfolder"), c.lastfolder);
    // The loudness choice is saved as its position, matching the 0..2 check on load.
    putInt(QStringLiteral("loudness"), c.loudness);
    put(QStringLiteral("loudnesstarget"), numberText(c.loudnesstarget));
    put(QStringLiteral("peakceiling"), numberText(c.peakceiling));
    put(QStringLiteral("keeplist"), flagText(c.keeplist));
    // The file is replaced as a whole, so a failure leaves the old one intact.
    if (!store.flush())
        throw EStoreError(QCoreApplication::translate("Settings", "Failed to set data for '%1'")
                              .arg(QStringLiteral("path")));
}

void SaveConfig(config c)
{
    // The by-value copy is moved on, so it is not copied a second time.
    SaveConfig(*openProgramStore(), std::move(c));
}
