// Loudness in real batches: tags checked against an independent measure of each decoded output, albums
// against their outputs played one after another, normalised outputs against their target and ceiling.
#include "batch/batchengine.h"
#include "batch/conversionqueue.h"
#include "convert/measurefile.h"
#include "platform/environment.h"
#include "settings/config.h"
#include "settings/options.h"
#include "testmedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

QByteArray run(const QStringList &args, QByteArray *errors = nullptr)
{
    QProcess p;
    p.start(TestMedia::ffmpeg(), args);
    p.waitForFinished(120000);
    if (errors)
        *errors = p.readAllStandardError();
    return p.readAllStandardOutput();
}

// The integrated loudness of the files played one after another, as ffmpeg's own loudnorm measures it:
// not the meter the program uses.
double loudnormOf(const QStringList &files)
{
    QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-nostats")};
    QString graph;
    for (int i = 0; i < files.size(); ++i) {
        args << QStringLiteral("-i") << files.at(i);
        // Each decoded as a player decodes it, to one shape so they can follow one another.
        graph += QStringLiteral("[%1:a:0]aresample=48000,aformat=channel_layouts=stereo[a%1];").arg(i);
    }
    for (int i = 0; i < files.size(); ++i)
        graph += QStringLiteral("[a%1]").arg(i);
    graph += QStringLiteral("concat=n=%1:v=0:a=1,loudnorm=print_format=json").arg(files.size());
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-f") << QStringLiteral("null")
         << QStringLiteral("-");
    QByteArray errors;
    run(args, &errors);
    const QRegularExpression input(QStringLiteral("\"input_i\" : \"([-\\d.inf]+)\""));
    const QString figure = input.match(QString::fromUtf8(errors)).captured(1);
    return figure == QLatin1String("-inf") ? -INFINITY : figure.toDouble();
}

// The loudness the file's tag says it has: ReplayGain's -18 reference, or Opus's -23 in Q7.8.
std::optional<double> taggedLoudness(const QVariantMap &tags, const QString &which)
{
    const QString r128 = QStringLiteral("R128_%1_GAIN").arg(which);
    if (tags.contains(r128))
        return -23.0 - tags.value(r128).toDouble() / 256;
    const QString gain = tags.value(QStringLiteral("REPLAYGAIN_%1_GAIN").arg(which)).toString();
    if (gain.isEmpty())
        return std::nullopt;
    return -18.0 - gain.section(QLatin1Char(' '), 0, 0).toDouble();
}

QByteArray audioPackets(const QString &file)
{
    return run({"-v", "error", "-i", file, "-map", "0:a:0", "-c", "copy", "-f", "md5", "-"});
}

} // namespace

class TestLoudnessBatch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_media;
    QTemporaryDir m_out;
    config m_settings;

    QString clip(const QString &name) const { return m_media.filePath(name); }

    void make(const QString &name, const QString &audio, const QStringList &output,
              const QStringList &inputs = {})
    {
        QByteArray errors;
        run(QStringList{"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=64x48:r=5:d=6", "-f", "lavfi",
                        "-i", audio} +
                inputs + QStringList{"-shortest", "-c:v", "mpeg4"} + output + QStringList{clip(name)},
            &errors);
        QVERIFY2(QFileInfo(clip(name)).size() > 0, errors.constData());
    }

    // Converts the files in one batch; the results by input, and the rows' logs.
    std::vector<ItemResult> convert(const QStringList &sources, const config &c, QStringList *logs = nullptr)
    {
        ConversionQueue queue;
        BatchEngine engine(queue, c);
        std::vector<ItemResult> results;
        QObject::connect(&engine, &BatchEngine::itemFinished, &engine,
                         [&results](const ItemResult &r) { results.push_back(r); });
        for (const QString &s : sources)
            queue.addFile(s);
        engine.start();
        if (!QTest::qWaitFor([&engine] { return !engine.isRunning(); }, 120000))
            qWarning() << "the batch did not end";
        for (int i = 0; logs && i < queue.size(); ++i)
            *logs << queue.at(i).log();
        return results;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QStringList aac{"-c:a", "aac", "-b:a", "192k", "-ac", "2"};
        make(QStringLiteral("pink.mp4"), QStringLiteral("anoisesrc=color=pink:amplitude=0.1:d=6"), aac);
        make(QStringLiteral("tone.mkv"), QStringLiteral("sine=f=220:d=6,volume=0.5"), {"-c:a", "libmp3lame"});
        make(QStringLiteral("surround.mkv"), QStringLiteral("anoisesrc=color=brown:amplitude=0.3:d=6"),
             {"-c:a", "ac3", "-ac", "6"});
        make(QStringLiteral("silence.mp4"), QStringLiteral("anullsrc=r=44100:cl=stereo:d=6"), aac);
        // A click at full scale in quiet noise: normalising must limit it.
        make(QStringLiteral("click.mkv"),
             QStringLiteral(
                 "anoisesrc=color=pink:amplitude=0.02:d=6,aeval=val(0)+0.95*between(t\\,3\\,3.001)"),
             {"-c:a", "flac", "-ac", "2"});
        make(QStringLiteral("loud.mp4"), QStringLiteral("anoisesrc=color=brown:amplitude=0.6:d=6"),
             aac + QStringList{"-metadata", "album=Both"});
        make(QStringLiteral("quiet.mp4"), QStringLiteral("sine=f=330:d=6,volume=0.05"),
             aac + QStringList{"-metadata", "album=Both"});
        // Its middle third overwritten: the decoder fails half way.
        make(QStringLiteral("damaged.mkv"), QStringLiteral("anoisesrc=d=6:seed=1"), {"-c:a", "aac"});
        QFile damaged(clip(QStringLiteral("damaged.mkv")));
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QByteArray noise(int(damaged.size() / 3), '\0');
        QRandomGenerator random(7);
        for (char &c : noise)
            c = char(random.generate());
        damaged.seek(damaged.size() / 2);
        damaged.write(noise);
        damaged.close();
        // Three chapters, the middle one 6 dB louder than the others.
        QFile chapters(clip(QStringLiteral("chapters.txt")));
        QVERIFY(chapters.open(QIODevice::WriteOnly));
        for (int i = 0; i < 3; ++i)
            chapters.write(QStringLiteral("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=Part %3\n")
                               .arg(i * 2000)
                               .arg(i * 2000 + 2000)
                               .arg(i + 1)
                               .toUtf8());
        chapters.close();
        make(QStringLiteral("chapters.mkv"),
             QStringLiteral("aevalsrc=0.03*sin(2*PI*300*t)*(1+1*between(t\\,2\\,4)):d=6"),
             QStringList{"-map", "0:v", "-map", "1:a", "-map_chapters", "2", "-c:a", "aac", "-ac", "2"},
             QStringList{"-f", "ffmetadata", "-i", clip(QStringLiteral("chapters.txt"))});
    }

    void init()
    {
        QDir(m_out.path()).removeRecursively();
        QDir().mkpath(m_out.path());
        m_settings = config();
        m_settings.output = m_out.path();
        m_settings.askoverwrite = false;
        m_settings.loudness = int(Options::Loudness::Tags);
        Environment::setEncoderPathForTesting(QString());
    }

    // The tag states the loudness a player decodes, whether the output was measured beside the encoder
    // (copy, FLAC, WAV) or decoded afresh (lossy encoders shift the level).
    void tagsDescribeTheDecodedOutput_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("log"); // a line the row's log must hold
        QTest::newRow("mp3") << "pink.mp4" << int(Options::Mp3) << "track gain";
        QTest::newRow("opus") << "pink.mp4" << int(Options::Opus) << "track gain";
        QTest::newRow("vorbis") << "tone.mkv" << int(Options::Vorbis) << "track gain";
        QTest::newRow("flac") << "tone.mkv" << int(Options::Flac) << "track gain";
        QTest::newRow("aac copy") << "pink.mp4" << int(Options::Original) << "track gain";
        QTest::newRow("mp3 copy") << "tone.mkv" << int(Options::Original) << "track gain";
        QTest::newRow("5.1 to stereo mp3") << "surround.mkv" << int(Options::Mp3) << "track gain";
        QTest::newRow("wav") << "pink.mp4" << int(Options::Wav) << "WAV files carry no loudness tags";
        QTest::newRow("silence") << "silence.mp4" << int(Options::Mp3) << "silent, or shorter than";
    }
    void tagsDescribeTheDecodedOutput()
    {
        QFETCH(QString, source);
        QFETCH(int, format);
        QFETCH(QString, log);
        m_settings.codec = format;
        QStringList logs;
        const std::vector<ItemResult> results = convert({clip(source)}, m_settings, &logs);
        QCOMPARE(results.size(), std::size_t(1));
        const ItemResult &r = results.front();
        QCOMPARE(r.status, QStringLiteral("Done!"));
        QVERIFY2(logs.front().contains(log), qPrintable(logs.front()));
        const std::optional<double> tagged =
            taggedLoudness(TestMedia::tagsOf(r.output), QStringLiteral("TRACK"));
        if (!log.startsWith(QLatin1String("track gain"))) {
            QVERIFY(!tagged);
            return;
        }
        QVERIFY(tagged);
        const double measured = loudnormOf({r.output});
        QVERIFY2(std::abs(*tagged - measured) <= 0.2,
                 qPrintable(QStringLiteral("tag %1, output %2").arg(*tagged).arg(measured)));
        QVERIFY(r.loudness);
        // A copy gets its tags and nothing else.
        if (r.copied)
            QCOMPARE(audioPackets(r.output), audioPackets(clip(source)));
    }

    // Files of one folder sharing an album tag, and the chapters of one video, are each an album: every
    // member carries the loudness of the whole album played through, tags already there replaced.
    void albumsAreMeasuredWhole_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("chapters");
        QTest::newRow("mp3") << int(Options::Mp3) << false;
        QTest::newRow("opus") << int(Options::Opus) << false;
        QTest::newRow("flac chapters") << int(Options::Flac) << true;
        QTest::newRow("mp3 chapters") << int(Options::Mp3) << true;
    }
    void albumsAreMeasuredWhole()
    {
        QFETCH(int, format);
        QFETCH(bool, chapters);
        m_settings.codec = format;
        m_settings.chapters = chapters;
        const QStringList sources =
            chapters ? QStringList{clip("chapters.mkv")} : QStringList{clip("loud.mp4"), clip("quiet.mp4")};
        std::vector<ItemResult> results = convert(sources, m_settings);
        // Converted again over the tagged outputs: the album tags are written anew, not twice.
        results = convert(sources, m_settings);
        QStringList outputs;
        for (const ItemResult &r : results)
            outputs << (r.outputs.isEmpty() ? QStringList{r.output} : r.outputs);
        QCOMPARE(outputs.size(), chapters ? 3 : 2);
        const double whole = loudnormOf(outputs);
        for (const QString &output : outputs) {
            const QVariantMap tags = TestMedia::tagsOf(output);
            const std::optional<double> album = taggedLoudness(tags, QStringLiteral("ALBUM"));
            QVERIFY2(album, qPrintable(output));
            QVERIFY2(std::abs(*album - whole) <= 0.2,
                     qPrintable(QStringLiteral("%1 %2").arg(*album).arg(whole)));
            QVERIFY(std::abs(*taggedLoudness(tags, QStringLiteral("TRACK")) - loudnormOf({output})) <= 0.2);
        }
        // No temporary left beside them.
        QCOMPARE(QFileInfo(outputs.front()).dir().entryList(QDir::Files | QDir::Hidden).size(),
                 outputs.size());
    }

    // The target within 0.2 LU where no peak needed limiting, 0.5 where it did; the true peak under the
    // ceiling, measured afresh on the decoded output. A click in quiet is not crushed to reach it.
    void normalisedOutputsMeetTheirTarget_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("format");
        QTest::addColumn<double>("target");
        QTest::addColumn<double>("loudnessLimit"); // 0: the target is out of reach
        QTest::addColumn<double>("peakLimit");
        QTest::addColumn<QString>("log");
        QTest::newRow("mp3") << "pink.mp4" << int(Options::Mp3) << -18.0 << 0.2 << 0.5 << "gain";
        QTest::newRow("opus") << "tone.mkv" << int(Options::Opus) << -23.0 << 0.2 << 0.5 << "gain";
        QTest::newRow("5.1 to mp3") << "surround.mkv" << int(Options::Mp3) << -16.0 << 0.2 << 0.5 << "gain";
        QTest::newRow("flac, limited")
            << "loud.mp4" << int(Options::Flac) << -10.0 << 0.5 << 0.1 << "limited";
        QTest::newRow("wav, limited") << "loud.mp4" << int(Options::Wav) << -9.0 << 0.5 << 0.1 << "limited";
        QTest::newRow("aac copy, a click")
            << "click.mkv" << int(Options::Aac) << -14.0 << 0.0 << 0.5 << "short of the target";
    }
    void normalisedOutputsMeetTheirTarget()
    {
        QFETCH(QString, source);
        QFETCH(int, format);
        QFETCH(double, target);
        QFETCH(double, loudnessLimit);
        QFETCH(double, peakLimit);
        QFETCH(QString, log);
        m_settings.codec = format;
        m_settings.loudness = int(Options::Loudness::Normalize);
        m_settings.loudnesstarget = target;
        QStringList logs;
        const std::vector<ItemResult> results = convert({clip(source)}, m_settings, &logs);
        QCOMPARE(results.front().status, QStringLiteral("Done!"));
        QVERIFY2(logs.front().contains(log), qPrintable(logs.front()));
        QCOMPARE(logs.front().contains(QLatin1String("limited")), log != QLatin1String("gain"));
        const QString output = results.front().output;
        const double measured = loudnormOf({output});
        if (loudnessLimit > 0)
            QVERIFY2(std::abs(measured - target) <= loudnessLimit,
                     qPrintable(QString::number(measured) + logs.front()));
        FileMeasure m =
            measureFile(TestMedia::ffmpeg(), output, {QStringLiteral("a:0"), 2, 48000, {FrameRange()}});
        QVERIFY2(m.failure.isEmpty(), qPrintable(m.failure));
        const double peak = 20 * std::log10(m.meters.front().peak());
        QVERIFY2(peak <= m_settings.peakceiling + peakLimit,
                 qPrintable(QString::number(peak) + logs.front()));
    }

    // Sound the decoder had to guess at is neither tagged nor normalised: the file fails, and the output
    // that was there stays as it was.
    void damagedSourceFailsAndKeepsThePreviousOutput_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("tags") << int(Options::Loudness::Tags);
        QTest::newRow("normalise") << int(Options::Loudness::Normalize);
    }
    void damagedSourceFailsAndKeepsThePreviousOutput()
    {
        QFETCH(int, mode);
        m_settings.codec = Options::Mp3;
        m_settings.loudness = mode;
        m_settings.existing = int(ExistingPolicy::Overwrite);
        QFile previous(QDir(m_out.path()).filePath(QStringLiteral("damaged.mp3")));
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the previous output");
        previous.close();
        const std::vector<ItemResult> results = convert({clip("damaged.mkv")}, m_settings);
        QCOMPARE(results.front().status, QStringLiteral("Failed"));
        QVERIFY(!results.front().reason.isEmpty());
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("the previous output"));
        QCOMPARE(QDir(m_out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Silence has no loudness to bring anywhere: left as it is, and the log says so.
    void silenceIsLeftAsItIs()
    {
        m_settings.codec = Options::Mp3;
        m_settings.loudness = int(Options::Loudness::Normalize);
        QStringList logs;
        const std::vector<ItemResult> results = convert({clip("silence.mp4")}, m_settings, &logs);
        QCOMPARE(results.front().status, QStringLiteral("Done!"));
        QVERIFY2(logs.front().contains(QLatin1String("left as it is")), qPrintable(logs.front()));
        QVERIFY(!logs.front().contains(QLatin1String("volume=")));
    }
};

QTEST_GUILESS_MAIN(TestLoudnessBatch)
#include "tst_loudnessbatch.moc"
