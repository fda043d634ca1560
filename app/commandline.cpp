/*
 * Turns the program's arguments into a CommandLine. parseCommandLine walks them in order, sets
 * flags for the plain switches and hands each --name=value option to takeValueOption, which checks
 * the value and stores it or writes an error. Only the first wrong option is kept in error; later
 * options are skipped, while non-option arguments are still collected. overridesOf copies the
 * run's choices into RunOverrides, and usageText assembles the translated help from separate
 * pieces.
 */
#include "commandline.h"

#include "settings/options.h"

#include <QCoreApplication>

namespace {
// Upper bound for --jobs; a value of 0 or 65 sets error instead of being clamped.
constexpr int maxJobsOnCommandLine = 64;
}

namespace {
// An option with its value after "="; false when arg is none of them. A value it does not take is told.
bool takeValueOption(const QString &arg, CommandLine &cl)
{
    // Everything after the first '=', later '=' signs included, because section with start 1 and
    // no end takes the rest: "--format=a=b" gives "a=b", which matches no key.
    const QString value = arg.section(QLatin1Char('='), 1);
    // The prefixes each include their '=', so "--loudness-target=-16" never falls into the
    // "--loudness=" branch.
    if (arg.startsWith(QLatin1String("--jobs="))) {
        bool ok = false;
        const int n = value.toInt(&ok);
        // toInt fails on an empty or non-numeric value, so "--jobs=" and "--jobs=4x" both end in
        // the error.
        if (ok && n >= 1 && n <= maxJobsOnCommandLine)
            cl.jobs = n;
        else
            cl.error = QCoreApplication::translate("CommandLine", "--jobs takes a number from 1 to %1: %2")
                           .arg(maxJobsOnCommandLine)
                           .arg(arg);
    } else if (arg.startsWith(QLatin1String("--existing="))) {
        // The position in this list is cast to ExistingPolicy, so its order has to follow that
        // enum's; a value must match exactly, so "Skip" is refused.
        static const QStringList policies{QStringLiteral("overwrite"), QStringLiteral("skip"),
                                          QStringLiteral("rename")};
        if (policies.contains(value))
            cl.existing = ExistingPolicy(policies.indexOf(value));
        else
            cl.error =
                QCoreApplication::translate("CommandLine", "--existing takes overwrite, skip or rename: %1")
                    .arg(arg);
    } else if (arg.startsWith(QLatin1String("--format="))) {
        // indexOf gives -1 for a value that is not one of Options::formatKeys(), which is the
        // error case; otherwise that position is stored as the format.
        const qsizetype format = Options::formatKeys().indexOf(value);
        if (format >= 0)
            cl.format = int(format);
        else
            cl.error = QCoreApplication::translate("CommandLine", "--format takes %1: %2")
                           .arg(Options::formatKeys().join(QLatin1Char('|')), arg);
    } else if (arg.startsWith(QLatin1String("--track="))) {
        // Trimmed only at its ends: spaces after commas stay inside trackLanguages.
        const QString codes = value.trimmed();
        // default gives 0, all gives 2, and a language list gives 1 together with trackLanguages;
        // the list's entries are only checked for shape.
        if (codes == QLatin1String("default")) {
            cl.track = 0;
        } else if (codes == QLatin1String("all")) {
            cl.track = 2;
        } else if (!codes.isEmpty() && !codes.startsWith(QLatin1Char(',')) &&
                   !codes.contains(QLatin1String(",,"))) {
            // A list passes when it is not empty, does not start with a comma and has no empty
            // entry between commas; "deu," passes this check as well.
            cl.track = 1;
            cl.trackLanguages = codes;
        } else {
            cl.error = QCoreApplication::translate(
                           "CommandLine", "--track takes default, all or language codes such as deu,eng: %1")
                           .arg(arg);
        }
    } else if (arg.startsWith(QLatin1String("--loudness="))) {
        static const QStringList modes{QStringLiteral("off"), QStringLiteral("tags"),
                                       QStringLiteral("normalize")};
        // As with --existing, the position in this list is cast to Options::Loudness, so the order
        // has to follow that enum's.
        if (modes.contains(value))
            cl.loudness = Options::Loudness(modes.indexOf(value));
        else
            cl.error =
                QCoreApplication::translate("CommandLine", "--loudness takes off, tags or normalize: %1")
                    .arg(arg);
    } else if (arg.startsWith(QLatin1String("--loudness-target="))) {
        // Only the sign a loudness has: "+5", "nan" and "inf" are no loudness to aim at.
        bool ok = false;
        const double lufs = value.startsWith(QLatin1Char('-')) ? value.toDouble(&ok) : 0;
        if (ok && lufs >= Options::lowestLoudnessTarget && lufs <= Options::highestLoudnessTarget)
            cl.loudnessTarget = lufs;
        else
            cl.error =
                QCoreApplication::translate(
                    "CommandLine", "--loudness-target takes a loudness from %1 to %2 LUFS, such as -16.5: %3")
                    .arg(Options::lowestLoudnessTarget)
                    .arg(Options::highestLoudnessTarget)
                    .arg(arg);
    } else {
        // Not a value option: the caller reports it as unknown. true below means only that the
        // option was recognized; its value may still have set error.
        return false;
    }
    return true;
}
} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;
    // Turns false at the first "--"; from then on every argument, even "-x" or a second "--", is
    // collected as a file.
    bool options = true;
    for (const QString &arg : arguments) {
        // A mistyped option taken as a file would run with the stored settings in its place.
        if (options && arg == QLatin1String("--")) {
            options = false;
            continue;
        }
        // A lone "-" starts with '-' too, so it is taken as an option and ends as unknown.
        const bool option = options && arg.startsWith(QLatin1Char('-'));
        if (!option)
            cl.arguments << arg;
        else if (!cl.error.isEmpty())
            continue; // the first wrong one is told
        else if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            cl.help = true;
        else if (arg == QLatin1String("--version"))
            cl.version = true;
        else if (arg == QLatin1String("--split-chapters"))
            cl.splitChapters = true;
        else if (!takeValueOption(arg, cl))
            cl.error = QCoreApplication::translate(
                           "CommandLine", "unknown option %1 (a file of that name goes after --, or as ./%1)")
                           .arg(arg);
    }
    // Only the first collected argument is compared, in upper case; options before it don't
    // matter, but a file before it leaves automate false.
    cl.automate =
        !cl.arguments.isEmpty() && cl.arguments.constFirst().toUpper() == QLatin1String("/AUTOMATE");
    return cl;
}

RunOverrides overridesOf(const CommandLine &cl)
{
    // Brace initialization in RunOverrides' member order; jobs 0 and empty optionals carry over
    // "not given on the command line".
    return {cl.jobs,           cl.existing,      cl.format,   cl.track,
            cl.trackLanguages, cl.splitChapters, cl.loudness, cl.loudnessTarget};
}

QString usageText()
{
    // In pieces, so a translator sees one option at a time; the fields and the words a script reads
    // (Done!, copied, loudness) stay as they are in every language.
    static const char *const pieces[] = {
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "Usage: tolvane [/AUTOMATE] [FILE | FOLDER | PLAYLIST]...\n"
            "Extracts the audio of video files into MP3, WAV, AAC, Opus, FLAC or Ogg Vorbis files,\n"
            "or copies it as it is.\n"
            "\n"),
        QT_TRANSLATE_NOOP("CommandLine", "  FILE        a video file to put on the conversion list\n"),
        QT_TRANSLATE_NOOP("CommandLine",
                          "  FOLDER      a folder whose video files are added (with subfolders when set)\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  PLAYLIST    an .m3u8 or .m3u playlist whose files are added; relative entries are\n"
            "              taken from the playlist's folder, and what is no file here (a folder,\n"
            "              a URL, a missing file) is left out and told. Nothing is fetched\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  /AUTOMATE   as the first argument: convert the list without user action, then exit;\n"
            "              runs without a display too\n"),
        QT_TRANSLATE_NOOP("CommandLine", "  --jobs=N    convert N files at once in this run\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  --existing=overwrite|skip|rename\n"
            "              what to do with an output file that exists, in this run, when nobody\n"
            "              is asked; rename keeps both. Without it an unattended run follows the\n"
            "              stored choice, except that when the program would ask first, nobody\n"
            "              answers, so the existing file is kept (Skipped) unless the stored choice\n"
            "              keeps both\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  --format=mp3|wav|aac|opus|flac|ogg|original\n"
            "              the output format of this run; original copies the audio as it is\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  --track=default|all|LANG[,LANG...]\n"
            "              which audio track of each file in this run: the one the encoder picks,\n"
            "              every track to its own file (\"name [lang]\"), or the first in one of the\n"
            "              languages (de, deu and ger alike), else the default one\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  --split-chapters\n"
            "              a file with chapters gives one output per chapter, in a folder named\n"
            "              after it: \"01 - chapter title\", ...; each piece gets its own line\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  --loudness=off|tags|normalize\n"
            "              what is done about each output's loudness in this run: nothing, ReplayGain\n"
            "              tags that players level the tracks by (the audio untouched), or the audio\n"
            "              scaled to the target, its true peak kept under the ceiling set in the window\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  --loudness-target=LUFS\n"
            "              the loudness that normalize aims at in this run, -40 to -5 (such as -16.5)\n"),
        QT_TRANSLATE_NOOP("CommandLine", "  --help      show this text\n"),
        QT_TRANSLATE_NOOP("CommandLine", "  --version   show the program's version\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "  --          ends the options: what follows is a file or folder even when it starts with -\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "\n"
            "With /AUTOMATE the program prints one line per file, its fields separated by tabs:\n"
            "  Done!<TAB>input<TAB>output       Skipped<TAB>input<TAB>output\n"
            "  Failed<TAB>input<TAB>reason      Stopped<TAB>input<TAB>output\n"
            "  Ignored<TAB>path<TAB>reason      (a name or entry that was left out)\n"
            "In every field a backslash, line feed, carriage return and tab are written as \\\\, \\n,\n"
            "\\r and \\t, and other control characters and bytes that are not valid text as \\xHH.\n"),
        QT_TRANSLATE_NOOP("CommandLine",
                          "A file whose audio was copied, not re-encoded, is also told on standard error as\n"
                          "  copied<TAB>input\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "With loudness tags or normalizing on, each file's measure is also told on standard error as\n"
            "  loudness<TAB>input<TAB>-23.05 LUFS<TAB>-1.20 dBTP\n"),
        QT_TRANSLATE_NOOP("CommandLine",
                          "Messages go to standard error. It exits with\n"
                          "  0    every listed file was converted or skipped\n"
                          "  1    there was nothing to convert\n"
                          "  2    a file failed or the run was stopped\n"
                          "  128+N  ended by signal N (SIGTERM, SIGINT, SIGHUP): running files are stopped,\n"
                          "       their outputs left as they were, and the settings saved\n"),
        QT_TRANSLATE_NOOP(
            "CommandLine",
            "A wrong option, or a value an option does not take, ends the program with 2 before anything\n"
            "is done.\n"),
    };
    QString text;
    // QT_TRANSLATE_NOOP only marks the strings for extraction; the lookup happens here on each
    // call, in the "CommandLine" context, and the pieces are joined as they are since each ends in
    // its own newline.
    for (const char *piece : pieces)
        text += QCoreApplication::translate("CommandLine", piece);
    return text;
}
