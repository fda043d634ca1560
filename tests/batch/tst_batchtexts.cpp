// Output names and encoder options, from the settings of the moment, the names the list takes as
// videos, and playlists read; no window, no encoder.
#include "batch/batchtexts.h"
#include "batch/encoding.h"
#include "batch/listtexts.h"
#include "batch/loudnessplan.h"
#include "batch/pieces.h"
#include "batch/playlist.h"
#include "mediainfo/sourceaudio.h"
#include "settings/config.h"
#include "settings/options.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <cmath>

namespace {
// The line for a source nothing is known of.
QString plainLine(const config &c, const QString &outfile)
{
    // Passes a default-constructed SourceAudio and an empty list of extras, so the expected texts
    // below change only with the config fields each test sets; the out file name comes back in
    // double quotes because it holds a space.
    return Encoding::argumentText(Encoding::planFor(c, SourceAudio()), {}, outfile);
}
} // namespace

class TestBatchTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stored list positions become encoder arguments. With mp3bitrate 0, mp3mode 0 and mp3srate 6
    // the expected line is 320k, one channel and 8000 Hz, followed by the resampling filter and
    // the quoted output.
    void optionTexts()
    {
        config c;
        c.mp3bitrate = 0;
        c.mp3mode = 0;
        c.mp3srate = 6;
        QCOMPARE(plainLine(c, QStringLiteral("/o/a b.mp3")),
                 QStringLiteral("-acodec libmp3lame -ab 320k -ac 1 -ar 8000 -af "
                                "aresample=async=1:first_pts=0 -f mp3 \"/o/a b.mp3\""));
        // Codec 1 switches to the wav line. That line starts with -vn and has no -acodec, and the
        // mp3 fields set above no longer show in it. Here wavmode 1 gives two channels and
        // wavsrate 0 gives 48000.
        c.codec = 1;
        c.wavmode = 1;
        c.wavsrate = 0;
        QCOMPARE(plainLine(c, QStringLiteral("/o/a.wav")),
                 QStringLiteral("-vn -ac 2 -ar 48000 -af aresample=async=1:first_pts=0 -f wav \"/o/a.wav\""));
        // Stored positions outside their lists take the default entry.
        config d;
        // Every field is out of its range: codec 7, bitrate 99, a negative mode and srate 12. Each
        // one falls back on its own, and together they give the 128k stereo 44100 mp3 text.
        d.codec = 7;
        d.mp3bitrate = 99;
        d.mp3mode = -3;
        d.mp3srate = 12;
        QCOMPARE(Encoding::encodeOptions(d), QStringLiteral("-acodec libmp3lame -ab 128k -ac 2 -ar 44100"));
        // The extension follows the same fallback, so codec 7 yields "mp3".
        QCOMPARE(BatchTexts::extensionOf(d), QStringLiteral("mp3"));
    }

    // The name is the output folder, then the source's name up to its last dot, then the codec's
    // extension. "clip.final.avi" keeps "clip.final", and in "/d/v.x/noext" the dot belongs to a
    // folder, so the whole name "noext" is kept.
    void outputNames()
    {
        config c;
        c.output = QStringLiteral("/e/out");
        QCOMPARE(BatchTexts::outputFor(QStringLiteral("/d/v/clip.final.avi"), c).outfile,
                 QStringLiteral("/e/out/clip.final.mp3"));
        QCOMPARE(BatchTexts::outputFor(QStringLiteral("/d/v.x/noext"), c).outfile,
                 QStringLiteral("/e/out/noext.mp3"));
        // A backslash is part of the name, not a folder.
        QCOMPARE(BatchTexts::outputFor(QStringLiteral("/d/a\\b.avi"), c).outfile,
                 QStringLiteral("/e/out/a\\b.mp3"));
        // A trailing slash on the output folder is not trimmed, so the expected path holds a
        // double slash.
        c.output = QStringLiteral("/e/out/");
        QCOMPARE(BatchTexts::outputFor(QStringLiteral("/d/a.avi"), c).outfile,
                 QStringLiteral("/e/out//a.mp3"));
        // With samefolder set, the output folder setting is not used. The file goes beside its
        // source, outdir is the source's folder with a trailing slash, and codec 1 gives the .wav
        // extension.
        c.samefolder = true;
        c.codec = 1;
        const BatchTexts::Target t = BatchTexts::outputFor(QStringLiteral("/d/v/a.avi"), c);
        QCOMPARE(t.outfile, QStringLiteral("/d/v/a.wav"));
        QCOMPARE(t.outdir, QStringLiteral("/d/v/"));
    }

    // However long the source's name, what tells outputs apart is kept and the whole fits the file
    // system with the temporary name's suffix.
    void longNamesKeepWhatTellsThemApart_data()
    {
        // Each row holds the chapter number (0 for none), the track tag, whether a " (n)" number
        // is added afterwards, and the text the final path must end with.
        QTest::addColumn<int>("chapter");
        QTest::addColumn<QString>("track");
        QTest::addColumn<bool>("numbered");
        QTest::addColumn<QString>("ending");
        QTest::newRow("numbered") << 0 << QString() << true << " (1).mp3";
        QTest::newRow("track") << 0 << "eng 2" << false << " [eng 2].mp3";
        QTest::newRow("numbered track") << 0 << "eng" << true << " [eng] (1).mp3";
        // Chapter 3 of 3, titled Three, is written inside a folder named after the source. The
        // number goes onto that folder, and the file inside is "03 - Three.mp3", with the chapter
        // zero-padded to two digits.
        QTest::newRow("chapter in a numbered folder") << 3 << QString() << true << " (1)/03 - Three.mp3";
    }
    void longNamesKeepWhatTellsThemApart()
    {
        QFETCH(int, chapter);
        QFETCH(QString, track);
        QFETCH(bool, numbered);
        QFETCH(QString, ending);
        config c;
        c.output = QStringLiteral("/o");
        Pieces::Piece piece;
        piece.trackTag = track;
        piece.chapter = chapter;
        piece.chapters = 3;
        piece.chapterTitle = QStringLiteral("Three");
        // Two-byte letters, so a cut falls between the bytes of one unless it minds them.
        const QString infile = QStringLiteral("/v/") + QString(127, u'\u00e9') + QStringLiteral(".mkv");
        // The piece passed last supplies the track tag and the chapter fields. The two arguments
        // before it are an empty QString and nullptr.
        QString name =
            BatchTexts::outputFor(infile, c, QStringLiteral("mp3"), QString(), nullptr, &piece).outfile;
        // A check that reports every name as free, so freeNumberedName takes its first number,
        // which is (1).
        const auto any = [](const QString &) { return false; };
        // For a chapter, the number goes on the folder. Only the folder part is numbered, with the
        // third argument true, and the file name after it is joined back unchanged.
        if (numbered && chapter > 0) {
            const QString folder = name.left(name.lastIndexOf(u'/'));
            name = freeNumberedName(folder, any, true) + name.mid(folder.size());
        } else if (numbered) {
            name = freeNumberedName(name, any);
        }
        QVERIFY2(name.endsWith(ending), qPrintable(name));
        // Every part of the path, folder or file, is checked against maxNameBytes in UTF-8 bytes,
        // not in letters.
        for (const QString &part : name.split(u'/'))
            QVERIFY2(part.toUtf8().size() <= NamePattern::maxNameBytes, qPrintable(part));
        // Whatever was added, at least 100 of the 127 letters must be kept at the front.
        QVERIFY(name.startsWith(QStringLiteral("/o/") + QString(100, u'\u00e9')));
    }

    // Only the text after the last dot of the last path part counts, compared without regard to
    // case. "avix" and "txt" are refused, and so is a name whose only dot is in a folder or that
    // has no dot at all.
    void acceptedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("video");
        QTest::newRow("upper-case extension, with folders") << QStringLiteral("/a/b.AVI") << true;
        QTest::newRow("mixed case") << QStringLiteral("c.DivX") << true;
        QTest::newRow("only the last dot counts") << QStringLiteral("x.y.mov") << true;
        QTest::newRow("longer extension") << QStringLiteral("a.avix") << false;
        QTest::newRow("not a type the list takes") << QStringLiteral("a.txt") << false;
        // Each extension here is tried upper-cased, behind a folder path, and every one must be
        // accepted.
        for (const char *extension : {"mp4", "webm", "ts",  "m2ts", "mts", "flv", "f4v", "3gp", "3g2",  "vob",
                                      "ogv", "ogm",  "rm",  "rmvb", "mxf", "nut", "m4a", "mka", "opus", "oga",
                                      "ogg", "flac", "wav", "mp3",  "mp2", "aac", "ac3", "wma"})
            QTest::newRow(extension) << QStringLiteral("/in/clip.") + QString::fromLatin1(extension).toUpper()
                                     << true;
        QTest::newRow("extension alone, no dot") << QStringLiteral("avi") << false;
        QTest::newRow("dot in a folder name") << QStringLiteral("dir.avi/file") << false;
    }
    void acceptedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, video);
        QCOMPARE(ListTexts::isAcceptedName(name), video);
    }

    void seedLinesStayForStoredFilesOfToday()
    {
        // What a settings file of before the later formats loads as: their values at their defaults.
        config c;
        // The same stored positions as in optionTexts. The film's probed facts must not change the
        // mp3 line it gets with no source at all.
        c.mp3bitrate = 0;
        c.mp3mode = 0;
        c.mp3srate = 6;
        SourceAudio film;
        film.probed = film.hasAudio = film.hasVideo = film.hasTitle = true;
        film.container = QStringLiteral("AVI");
        film.codec = QStringLiteral("mp3");
        film.bitRate = 128000;
        film.sampleRate = 44100;
        film.channels = 2;
        const auto line = [&film](const config &settings) {
            return Encoding::argumentText(Encoding::planFor(settings, film),
                                          Encoding::tagExtras(film, QStringLiteral("/v/film.avi")),
                                          QStringLiteral("/o/a b.mp3"));
        };
        // The text is the one optionTexts expects for an unknown source: the probed mp3 at 128000
        // is encoded to 320k mono, and with hasTitle true no title is added.
        QCOMPARE(line(c), QStringLiteral("-acodec libmp3lame -ab 320k -ac 1 -ar 8000 -af "
                                         "aresample=async=1:first_pts=0 -f mp3 \"/o/a b.mp3\""));
        c.codec = 1;
        // The expected 44100 Hz is the film's own sampleRate. In optionTexts, wavsrate 0 with an
        // unknown source gave 48000.
        QCOMPARE(line(c), QStringLiteral(
                              "-vn -ac 2 -ar 44100 -af aresample=async=1:first_pts=0 -f wav \"/o/a b.mp3\""));
        // The later options follow the texts of old.
        c.codec = 0;
        // mp3vbr 2 adds "-q:a 2" right after the sample rate. With hasTitle false, tagExtras adds
        // a title made from the source's file name without folder or extension: "film" from
        // /v/film.avi.
        c.mp3vbr = 2;
        film.hasTitle = false;
        QCOMPARE(line(c), QStringLiteral("-acodec libmp3lame -ab 320k -ac 1 -ar 8000 -q:a 2 -af "
                                         "aresample=async=1:first_pts=0 -metadata \"title=film\" "
                                         "-f mp3 \"/o/a b.mp3\""));
    }

    void smartCopyRule_data()
    {
        // Each row gives a target format and a probed source, and says whether planFor copies the
        // audio instead of encoding it.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<int>("bitRate");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<bool>("copied");
        using namespace Options;
        // The default settings: MP3 128k 44100 stereo, the others keep rate and channels.
        QTest::newRow("mp3 at the chosen rate") << int(Mp3) << "mp3" << 128000 << 44100 << 2 << true;
        // The limits in these rows: 130000 against the chosen 128k is still copied, 132000 is not,
        // and a rate of 0 (unknown) is never copied.
        QTest::newRow("mp3 measured a little above") << int(Mp3) << "mp3" << 130000 << 44100 << 2 << true;
        QTest::newRow("mp3 above the chosen rate") << int(Mp3) << "mp3" << 132000 << 44100 << 2 << false;
        QTest::newRow("mp3 of unknown rate") << int(Mp3) << "mp3" << 0 << 44100 << 2 << false;
        // A different sample rate, 48000 against 44100, prevents the copy even when the bitrate is
        // below 128k.
        QTest::newRow("mp3 at another sample rate") << int(Mp3) << "mp3" << 96000 << 48000 << 2 << false;
        QTest::newRow("aac into mp3") << int(Mp3) << "aac" << 96000 << 44100 << 2 << false;
        // For aac, 22050 Hz and six channels are copied as they are, up to 192000 bit/s; 256000 is
        // not copied.
        QTest::newRow("aac, any rate kept") << int(Aac) << "aac" << 192000 << 22050 << 6 << true;
        QTest::newRow("aac above 192k") << int(Aac) << "aac" << 256000 << 44100 << 2 << false;
        // For vorbis, 150000 bit/s is copied and 200000 is not; the row names put the limit at
        // quality 5.
        QTest::newRow("vorbis under quality 5") << int(Vorbis) << "vorbis" << 150000 << 44100 << 2 << true;
        QTest::newRow("vorbis over quality 5") << int(Vorbis) << "vorbis" << 200000 << 44100 << 2 << false;
        QTest::newRow("flac, whatever its rate") << int(Flac) << "flac" << 900000 << 96000 << 2 << true;
        // 16-bit stereo PCM at 44100 Hz is 44100 × 2 × 16 = 1411200 bit/s and is copied. The same
        // format at 48000 Hz (1536000 bit/s) is not.
        QTest::newRow("wav, 16-bit at 44100 stereo") << int(Wav) << "pcm" << 1411200 << 44100 << 2 << true;
        QTest::newRow("wav, 16-bit at 48000") << int(Wav) << "pcm" << 1536000 << 48000 << 2 << false;
    }
    void smartCopyRule()
    {
        QFETCH(int, format);
        QFETCH(QString, codec);
        QFETCH(int, bitRate);
        QFETCH(int, sampleRate);
        QFETCH(int, channels);
        QFETCH(bool, copied);
        config c;
        c.codec = format;
        SourceAudio s;
        // These fields are the same in every row (probed, has audio, little-endian, 16-bit); only
        // the codec and the three rates vary.
        s.probed = s.hasAudio = s.littleEndian = true;
        s.codec = codec;
        s.bitDepth = 16;
        s.bitRate = bitRate;
        s.sampleRate = sampleRate;
        s.channels = channels;
        QCOMPARE(Encoding::planFor(c, s).copied, copied);
        // With smartcopy turned off, no row is copied, whatever its facts.
        c.smartcopy = false;
        QVERIFY(!Encoding::planFor(c, s).copied);
    }

    void languagesMatchInEveryCodeForm_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("tagged");
        QTest::addColumn<bool>("same");
        // The same language must match in its two-letter form, its three-letter form and its
        // bibliographic three-letter form. Case does not matter, and the leading space in " fre"
        // still matches.
        QTest::newRow("two and three letters") << "de"
                                               << "deu" << true;
        QTest::newRow("bibliographic form") << "ger"
                                            << "de" << true;
        QTest::newRow("French both ways") << " fre"
                                          << "fra" << true;
        QTest::newRow("letter case") << "ENG"
                                     << "en" << true;
        QTest::newRow("another language") << "deu"
                                          << "eng" << false;
        // A code with no known language matches only its own spelling, ignoring case. "und" does
        // not match an empty tag.
        QTest::newRow("unknown code, same spelling") << "qaa"
                                                     << "QAA" << true;
        QTest::newRow("untagged stream") << "und"
                                         << "" << false;
    }

    void languagesMatchInEveryCodeForm()
    {
        QFETCH(QString, code);
        QFETCH(QString, tagged);
        QFETCH(bool, same);
        QCOMPARE(Pieces::sameLanguage(code, tagged), same);
    }

    // Together the pieces hold all of the audio: out of order, overlapping, of no length, with gaps.
    void chaptersAreCutAsPlayersGoThroughThem_data()
    {
        // The second argument of cutList, 8000, acts as the audio's length in ms: a chapter
        // starting at 9000 gives no piece.
        QTest::addColumn<std::vector<Chapter>>("chapters");
        QTest::addColumn<QStringList>("pieces");
        // Sorted by start, the chapters are a 0, b 2000, c 5000 and the point at 6000. The point
        // has no length and is dropped. Each piece ends where the next one starts, so the result
        // is a 0-2000, b 2000-5000, and c 5000-end.
        QTest::newRow("out of order, overlapping, a point")
            << std::vector<Chapter>{{5000, 9000, "c"},
                                    {0, 3000, "a"},
                                    {2000, 6000, "b"},
                                    {6000, 6000, "point"}}
            << QStringList{"a 0-2000", "b 2000-5000", "c 5000-end"};
        QTest::newRow("gaps go with the chapter before")
            << std::vector<Chapter>{{0, 1000, "a"}, {2000, 3000, "b"}}
            << QStringList{"a 0-2000", "b 2000-end"};
        // The first piece is moved back to start at 0, so a covers 0-3000 rather than 1500-2000.
        QTest::newRow("audio before the first chapter")
            << std::vector<Chapter>{{1500, 2000, "a"}, {3000, 3500, "b"}}
            << QStringList{"a 0-3000", "b 3000-end"};
        QTest::newRow("after the end of the file")
            << std::vector<Chapter>{{0, 4000, "a"}, {9000, 9500, "b"}} << QStringList{"a 0-end"};
    }
    void chaptersAreCutAsPlayersGoThroughThem()
    {
        QFETCH(std::vector<Chapter>, chapters);
        QFETCH(QStringList, pieces);
        QStringList got;
        // The last piece's end is toTheEnd rather than a number, and it prints as "end".
        for (const Chapter &c : Pieces::cutList(chapters, 8000)) {
            got << QStringLiteral("%1 %2-%3")
                       .arg(c.title)
                       .arg(c.startMs)
                       .arg(c.endMs == Pieces::toTheEnd ? QStringLiteral("end") : QString::number(c.endMs));
        }
        QCOMPARE(got, pieces);
    }

    void freeNumberedNames()
    {
        // Both a.mp3 and a (1).mp3 are taken, so the search skips (1) and returns (2). A name with
        // no extension gets the number at its end, and the dot in the folder "/o.d" is not treated
        // as an extension.
        QSet<QString> taken{QStringLiteral("/o/a.mp3"), QStringLiteral("/o/a (1).mp3")};
        const auto isTaken = [&](const QString &p) { return taken.contains(p); };
        QCOMPARE(freeNumberedName(QStringLiteral("/o/a.mp3"), isTaken), QStringLiteral("/o/a (2).mp3"));
        QCOMPARE(freeNumberedName(QStringLiteral("/o.d/noext"), isTaken), QStringLiteral("/o.d/noext (1)"));
    }

    // What an encoder typically takes off, from the outputs before: a file whose highs it cut away
    // does not move the figure every later file is encoded with.
    void encoderLossKeepsToTheTypicalFile_data()
    {
        QTest::addColumn<std::vector<double>>("seen");
        QTest::addColumn<double>("typical");
        QTest::newRow("nothing yet") << std::vector<double>{} << 0.0;
        QTest::newRow("one") << std::vector<double>{0.41} << 0.41;
        // The expected figures are means of the values left after a far-off one is dropped.
        // "alike" keeps all four: 1.40 / 4 = 0.35. "one cut away" drops 15.27: (0.27 + 0.41 +
        // 0.44) / 3 ≈ 0.373333. "a gain" drops 3.0: (−0.1 − 0.2) / 2 = −0.15.
        QTest::newRow("alike") << std::vector<double>{0.27, 0.41, 0.44, 0.28} << 0.35;
        QTest::newRow("one cut away") << std::vector<double>{0.27, 15.27, 0.41, 0.44} << 0.373333;
        QTest::newRow("a gain") << std::vector<double>{-0.1, -0.2, 3.0} << -0.15;
    }

    void encoderLossKeepsToTheTypicalFile()
    {
        QFETCH(std::vector<double>, seen);
        QFETCH(double, typical);
        // The tolerance of 1e-5 allows for the rounded 0.373333.
        QVERIFY2(std::abs(LoudnessPlan::typicalLoss(seen) - typical) < 1e-5,
                 qPrintable(QString::number(LoudnessPlan::typicalLoss(seen))));
    }

    // What a playlist names, line by line: "path" for a file, "path|reason" for what is left out.
    void playlistsNameFilesOnly_data()
    {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("entries");

        // The byte order mark is skipped, and CRLF ends a line. Blank lines and every line
        // starting with "#" (#EXTM3U, #EXTINF, notes) are skipped. The leading spaces of "  b.mkv"
        // are trimmed, and relative names are joined to the playlist's folder /m.
        QTest::newRow("extended, CRLF and a byte order mark")
            << "/m/list.m3u8"
            << QByteArray("\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:62,a.avi\r\n/m/a.avi\r\n\r\n# note\r\n  b.mkv\r\n")
            << QStringList{"/m/a.avi", "/m/b.mkv"};
        // A lone CR also ends a line, the last line needs no line end, and a "./" segment is
        // dropped from the joined path.
        QTest::newRow("old Mac line ends and no last one")
            << "/m/list.m3u" << QByteArray("#EXTM3U\ra.avi\r\rsub/./b.avi")
            << QStringList{"/m/a.avi", "/m/sub/b.avi"};
        // The encoding depends on the extension, in either case. For .m3u, bytes that are not
        // valid UTF-8 are read as Latin-1, while valid UTF-8 is read as UTF-8. For .m3u8 the text
        // is always UTF-8, and a bad byte becomes U+FFFD.
        QTest::newRow("Latin-1 in an .m3u")
            << "/m/list.m3u" << QByteArray("caf\xE9.avi\n") << QStringList{"/m/caf\u00e9.avi"};
        QTest::newRow("UTF-8 in an .m3u")
            << "/m/list.M3U" << QByteArray("caf\xC3\xA9.avi\n") << QStringList{"/m/caf\u00e9.avi"};
        QTest::newRow("Latin-1 in an .m3u8 is not UTF-8")
            << "/m/list.m3u8" << QByteArray("caf\xE9.avi\n") << QStringList{"/m/caf\uFFFD.avi"};
        // "." segments and doubled slashes go away, but ".." is kept as written. A leading dash
        // and a "file:" with no slashes are plain relative names.
        QTest::newRow("relative entries, .. kept")
            << "/m/p/list.m3u8" << QByteArray("../up/a.avi\n./b.avi\n/abs//c.avi\n-dash.avi\nfile:x.avi\n")
            << QStringList{"/m/p/../up/a.avi", "/m/p/b.avi", "/abs/c.avi", "/m/p/-dash.avi",
                           "/m/p/file:x.avi"};
        QTest::newRow("URLs are never fetched")
            << "/m/list.m3u8"
            << QByteArray("http://h/a.mp3\nhttps://h/b.mp3\nftp://h/c.mp3\nrtsp://h/d\nfile://host/e.avi\n")
            << QStringList{"http://h/a.mp3|a URL, not a local file",
                           "https://h/b.mp3|a URL, not a local file", "ftp://h/c.mp3|a URL, not a local file",
                           "rtsp://h/d|a URL, not a local file", "file://host/e.avi|a URL, not a local file"};
        QTest::newRow("file URLs are local paths")
            << "/m/list.m3u8"
            << QByteArray("file:///m/a%20b%23.avi\nFILE://localhost/m/caf%C3%A9.avi\nfile:/m/c.avi?x#y\n")
            << QStringList{"/m/a b#.avi", "/m/caf\u00e9.avi", "/m/c.avi"};
        // A NUL byte, raw or written as %00, turns the entry into a problem. The raw line is kept
        // whole in the path, including the part after the NUL.
        QTest::newRow("a NUL cannot be in a name")
            << "/m/list.m3u8" << QByteArray("a.avi") + '\0' + "/etc/passwd\nfile:///b%00.avi\n"
            << QStringList{QStringLiteral("a.avi") + QChar(0) + "/etc/passwd|not a valid file name",
                           "file:///b%00.avi|not a valid file name"};

        // 100,000 files, read in linear time.
        QByteArray many = "#EXTM3U\n";
        QStringList paths;
        // Each file gets an #EXTINF line too, so 200,001 lines are read within the time checked
        // below.
        for (int i = 0; i < 100000; ++i) {
            many += "#EXTINF:-1,c" + QByteArray::number(i) + ".avi\nc" + QByteArray::number(i) + ".avi\n";
            paths << QStringLiteral("/m/c%1.avi").arg(i);
        }
        QTest::newRow("100,000 files") << "/m/list.m3u8" << many << paths;
    }
    void playlistsNameFilesOnly()
    {
        QFETCH(QString, playlist);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, entries);
        QElapsedTimer clock;
        clock.start();
        const std::vector<Playlist::Entry> read = Playlist::read(bytes, playlist);
        // The read must finish within 2000 ms for every row, and this bound is what tests the
        // linear time of the 100,000-file row.
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QStringList got;
        for (const Playlist::Entry &e : read)
            got << (e.problem.isEmpty() ? e.path : e.path + QLatin1Char('|') + e.problem);
        QCOMPARE(got, entries);
    }

    // Written as media programs read it; a name with a line break has no line of its own and is left out.
    void playlistWrittenWithTheLengthAndName()
    {
        // The length is given in ms and written in whole seconds, cut down: 62900 gives 62, and -1
        // stays -1. Quotes, backslashes and commas are written as they are, and é is written as
        // UTF-8.
        const Playlist::Written w = Playlist::write({{"/m/a \"q\" \\.avi", 62900, "a \"q\" \\.avi"},
                                                     {"/m/two\nlines.avi", 1000, "two\nlines.avi"},
                                                     {"/m/caf\u00e9,x.avi", -1, "caf\u00e9,x.avi"}});
        // Only the name with a line break is left out, and it does not stop the entries after it.
        QCOMPARE(w.leftOut, 1);
        QCOMPARE(w.bytes, QByteArray("#EXTM3U\n#EXTINF:62,a \"q\" \\.avi\n/m/a \"q\" \\.avi\n"
                                     "#EXTINF:-1,caf\xC3\xA9,x.avi\n/m/caf\xC3\xA9,x.avi\n"));
        // The text for one file uses the singular.
        QCOMPARE(Playlist::leftOutText(1),
                 QStringLiteral("1 file was left out of the playlist: its name holds "
                                "a line break, which a line of a playlist cannot hold."));
    }
};

QTEST_GUILESS_MAIN(TestBatchTexts)
#include "tst_batchtexts.moc"
