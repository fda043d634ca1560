/*
 * Checks that GainTagWriter::write stores loudness in each container's own convention: ReplayGain
 * strings for MP3, FLAC, Vorbis and MP4, R128 Q7.8 integers without ReplayGain names for Opus, and
 * a refusal with a reason for WAV. Each row encodes two seconds of sine with ffmpeg, carrying
 * stale gain tags, and writes the same GainTags twice. It then reads the tags back through
 * TestMedia::tagsOf. It also compares an MD5 of the copied audio packets from before and after the
 * writes, so a writer that re-encoded the audio would fail.
 */
#include "batch/gaintags.h"
#include "testmedia.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Exit status and stderr are ignored; a failed run shows up only as empty output.
QByteArray run(const QStringList &arguments, const QString &program = QStringLiteral("ffmpeg"))
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// The audio packets as they are stored: equal before and after tagging when only tags changed.
QByteArray audioDigest(const QString &file)
{
    // With "-c copy" nothing is decoded, and the md5 muxer prints one digest line of the packet
    // bytes to stdout.
    return run({"-v", "error", "-i", file, "-map", "0:a", "-c", "copy", "-f", "md5", "-"});
}

} // namespace

class TestGainTags : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenInEachFormatsConvention_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("encode");
        QTest::addColumn<QVariantMap>("expected");
        const QVariantMap replayGain{{"REPLAYGAIN_TRACK_GAIN", "-7.89 dB"},
                                     {"REPLAYGAIN_TRACK_PEAK", "0.988831"},
                                     {"REPLAYGAIN_ALBUM_GAIN", "-5.50 dB"},
                                     {"REPLAYGAIN_ALBUM_PEAK", "0.999000"}};
        // From tags.trackLufs -10.11: ReplayGain gain is -18 - (-10.11) = -7.89 dB, and the peak
        // 0.98883129 is written to six decimals.
        QTest::newRow("mp3") << "mp3" << QStringList{"-c:a", "libmp3lame", "-f", "mp3"} << replayGain;
        QTest::newRow("flac") << "flac" << QStringList{"-c:a", "flac", "-f", "flac"} << replayGain;
        QTest::newRow("vorbis") << "ogg" << QStringList{"-c:a", "libvorbis", "-f", "ogg"} << replayGain;
        QTest::newRow("aac") << "m4a" << QStringList{"-c:a", "aac", "-f", "ipod"} << replayGain;
        // Relative to -23 LUFS in Q7.8, and no ReplayGain names beside them.
        QTest::newRow("opus") << "opus" << QStringList{"-c:a", "libopus", "-f", "opus"}
                              << QVariantMap{{"R128_TRACK_GAIN", "-3300"},
                                             {"R128_ALBUM_GAIN", "-2688"},
                                             {"REPLAYGAIN_TRACK_GAIN", QVariant()}};
        // The empty map selects the refusal branch below rather than a tag check.
        QTest::newRow("wav") << "wav" << QStringList{"-c:a", "pcm_s16le", "-f", "wav"} << QVariantMap();
    }

    void writtenInEachFormatsConvention()
    {
        QFETCH(QString, format);
        QFETCH(QStringList, encode);
        QFETCH(QVariantMap, expected);
        QTemporaryDir dir;
        // A temporary name says nothing of the format, as an output's before its check.
        const QString file = dir.filePath(QStringLiteral(".out.part"));
        // The source's own gain tags come along; they must be replaced, never doubled.
        run(QStringList{"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-metadata",
                        "REPLAYGAIN_TRACK_GAIN=+9.99 dB", "-metadata", "R128_TRACK_GAIN=77"} +
            encode + QStringList{file});
        const QByteArray before = audioDigest(file);
        // An empty digest means ffmpeg made no playable file, so nothing after this would be
        // meaningful.
        QVERIFY(!before.isEmpty());

        GainTags tags;
        tags.trackLufs = -10.11;
        tags.trackPeak = 0.98883129;
        tags.albumLufs = -12.5;
        tags.albumPeak = 0.999;
        QString why;
        if (expected.isEmpty()) {
            QVERIFY(!GainTagWriter::write(file, format, tags, &why));
            QCOMPARE(why, QStringLiteral("WAV files carry no loudness tags"));
            return;
        }
        // Twice: the second writing replaces the first.
        for (int i = 0; i < 2; ++i)
            QVERIFY2(GainTagWriter::write(file, format, tags, &why), qPrintable(why));
        const QVariantMap found = TestMedia::tagsOf(file);
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(found.value(it.key()) == it.value(),
                     qPrintable(QStringLiteral("%1: %2").arg(it.key(), found.value(it.key()).toString())));
        // Equal packets after two writes show that only the metadata was touched.
        QCOMPARE(audioDigest(file), before);
    }
};

QTEST_GUILESS_MAIN(TestGainTags)
#include "tst_gaintags.moc"
