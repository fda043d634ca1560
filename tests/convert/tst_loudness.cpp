#include "convert/loudness.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

struct Decoded
{
    QByteArray samples; // interleaved 32-bit floats
    double lufs = 0;    // ffmpeg's own measure of the same audio
    double truePeakDb = 0;
};

// A lavfi source decoded by the real encoder program to raw floats, and measured by its loudnorm
// filter: a measure independent of the library's.
Decoded decode(const QString &source, int channels, int rate)
{
    Decoded d;
    QProcess pcm;
    pcm.start(QStringLiteral("ffmpeg"), {"-v", "error", "-f", "lavfi", "-i", source, "-f", "f32le", "-ac",
                                         QString::number(channels), "-ar", QString::number(rate), "-"});
    pcm.waitForFinished(60000);
    d.samples = pcm.readAllStandardOutput();
    QProcess measure;
    measure.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-nostats", "-f", "lavfi", "-i", source, "-af",
                                             "loudnorm=print_format=json", "-f", "null", "-"});
    measure.waitForFinished(60000);
    const QString report = QString::fromUtf8(measure.readAllStandardError());
    const auto value = [&report](const char *key) {
        const QRegularExpression re(QStringLiteral("\"%1\" : \"([^\"]+)\"").arg(QLatin1String(key)));
        const QString text = re.match(report).captured(1);
        return text == QLatin1String("-inf") ? -qInf() : text.toDouble();
    };
    d.lufs = value("input_i");
    d.truePeakDb = value("input_tp");
    return d;
}

LoudnessMeter measure(const QByteArray &samples, int channels, int rate,
                      LoudnessMeter::Peak peak = LoudnessMeter::Peak::True, float truePeakFloor = 0)
{
    LoudnessMeter meter{unsigned(channels), unsigned(rate), peak, truePeakFloor};
    const auto *data = reinterpret_cast<const float *>(samples.constData());
    const std::size_t frames = std::size_t(samples.size()) / sizeof(float) / unsigned(channels);
    // In uneven slices, as the encoder's pipe hands them over.
    for (std::size_t at = 0; at < frames; at += 1237)
        meter.add(data + at * unsigned(channels), std::min<std::size_t>(1237, frames - at));
    return meter;
}

QString sine(double dbfs, int channels, double seconds, const QString &extra = QString())
{
    const QString wave = QStringLiteral("%1*sin(2*PI*997*t)%2").arg(std::pow(10.0, dbfs / 20)).arg(extra);
    QStringList all;
    for (int c = 0; c < channels; ++c)
        all << wave;
    return QStringLiteral("aevalsrc=%1:s=48000:d=%2").arg(all.join(QLatin1Char('|'))).arg(seconds);
}

} // namespace

class TestLoudness : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithAnIndependentMeasure_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("expected"); // LUFS where the standard fixes it; NaN: ffmpeg's figure

        // EBU Tech 3341's first case: a stereo sine at -23 dBFS measures -23.0 LUFS.
        QTest::newRow("stereo reference") << sine(-23, 2, 20) << 2 << 48000 << -23.0;
        QTest::newRow("mono") << sine(-20, 1, 10) << 1 << 48000 << qQNaN();
        // The surround channels weigh 1.5 dB more, the LFE nothing.
        QTest::newRow("5.1") << sine(-26, 6, 10) << 6 << 48000 << qQNaN();
        QTest::newRow("8 kHz") << sine(-20, 2, 10) << 2 << 8000 << qQNaN();
        QTest::newRow("192 kHz") << sine(-20, 2, 10) << 2 << 192000 << qQNaN();
        QTest::newRow("DC offset") << sine(-20, 2, 10, QStringLiteral("+0.2")) << 2 << 48000 << qQNaN();
        QTest::newRow("a click in silence")
            << QStringLiteral(
                   "aevalsrc=if(between(t\\,5\\,5.001)\\,0.9\\,0)|if(between(t\\,5\\,5.001)\\,0.9\\,0)"
                   ":s=48000:d=10")
            << 2 << 48000 << qQNaN();
        // A quarter of the rate, sampled between its crests: the true peak is 3 dB over every sample.
        QTest::newRow("peaks between the samples")
            << QStringLiteral("aevalsrc=0.5*sin(2*PI*12000*t+PI/4)|0.5*sin(2*PI*12000*t+PI/4):s=48000:d=5")
            << 2 << 48000 << qQNaN();
        QTest::newRow("digital silence")
            << QStringLiteral("anullsrc=r=48000:cl=stereo:d=5") << 2 << 48000 << -qInf();
        QTest::newRow("shorter than a block") << sine(-20, 2, 0.3) << 2 << 48000 << -qInf();
    }

    void agreesWithAnIndependentMeasure()
    {
        QFETCH(QString, source);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(double, expected);
        const Decoded d = decode(source, channels, rate);
        QVERIFY(!d.samples.isEmpty());
        const LoudnessMeter meter = measure(d.samples, channels, rate);
        QVERIFY(meter.isValid());
        const double lufs = meter.integrated();
        if (std::isinf(expected)) {
            QVERIFY2(std::isinf(lufs) && lufs < 0, qPrintable(QString::number(lufs)));
            QCOMPARE(meter.range(), 0.0);
            return;
        }
        if (!std::isnan(expected))
            QVERIFY2(std::abs(lufs - expected) <= 0.1, qPrintable(QString::number(lufs)));
        // ffmpeg's loudnorm resamples to 192 kHz and rounds to hundredths: within 0.1 LU of it.
        QVERIFY2(std::abs(lufs - d.lufs) <= 0.1,
                 qPrintable(QStringLiteral("%1 against ffmpeg's %2").arg(lufs).arg(d.lufs)));
        const double truePeakDb = 20 * std::log10(meter.peak());
        QVERIFY2(std::abs(truePeakDb - d.truePeakDb) <= 0.5,
                 qPrintable(QStringLiteral("%1 dBTP against ffmpeg's %2").arg(truePeakDb).arg(d.truePeakDb)));
        // What the samples' peak says the true peak can be at most holds, and is the library's own
        // filter's bound, not the loose one for any filter.
        LoudnessMeter samplesOnly{unsigned(channels), unsigned(rate), LoudnessMeter::Peak::Samples};
        LoudnessMeter levelOnly{unsigned(channels), unsigned(rate), LoudnessMeter::Peak::None};
        const auto *data = reinterpret_cast<const float *>(d.samples.constData());
        const std::size_t count = std::size_t(d.samples.size()) / sizeof(float);
        samplesOnly.add(data, count / unsigned(channels));
        levelOnly.add(data, count / unsigned(channels));
        const double bound = LoudnessMeter::truePeakBound(unsigned(rate));
        float highest = 0;
        for (std::size_t i = 0; i < count; ++i)
            highest = std::max(highest, std::abs(data[i]));
        QCOMPARE(samplesOnly.peak(), double(highest));
        QCOMPARE(levelOnly.integrated(), lufs);
        QCOMPARE(samplesOnly.range(), meter.range());
        // Oversampling only the stretches that reach a floor gives the whole measure's true peak exactly
        // where it passes the floor's bound (with no floor, everywhere), and otherwise no more than that.
        for (const double floor : {0.0, 0.5, 0.9, 1.01}) {
            const LoudnessMeter stretches =
                measure(d.samples, channels, rate, LoudnessMeter::Peak::TrueOnly, float(highest * floor));
            const double bounded = std::min(double(highest), double(float(highest * floor))) * bound;
            QCOMPARE(stretches.peakIsTrue(), meter.peak() >= float(highest * floor) * bound);
            QVERIFY(stretches.truePeakAtMost() >= meter.peak());
            if (stretches.peakIsTrue())
                QCOMPARE(stretches.peak(), meter.peak());
            else
                QVERIFY(stretches.truePeakAtMost() <= bounded + 1e-9);
        }
        QVERIFY2(meter.peak() <= samplesOnly.peak() * bound + 1e-6,
                 qPrintable(
                     QStringLiteral("%1 over %2 x %3").arg(meter.peak()).arg(samplesOnly.peak()).arg(bound)));
        QVERIFY2(bound >= 1 && bound < (rate < 96000    ? 1.9
                                        : rate < 192000 ? 2.4
                                                        : 1.0001),
                 qPrintable(QString::number(bound)));
    }

    // An album's loudness is that of its tracks played one after another, not their average.
    void albumIsTheWholeProgramme()
    {
        // Close enough that the gate keeps both.
        const QByteArray loud = decode(sine(-18, 2, 12), 2, 48000).samples;
        const QByteArray quiet = decode(sine(-24, 2, 6), 2, 48000).samples;
        const LoudnessMeter a = measure(loud, 2, 48000);
        const LoudnessMeter b = measure(quiet, 2, 48000);
        const LoudnessMeter whole = measure(loud + quiet, 2, 48000);
        const double album = LoudnessMeter::integratedOf({&a, &b});
        // Only the few blocks that straddle the join differ.
        QVERIFY2(std::abs(album - whole.integrated()) < 0.15,
                 qPrintable(QStringLiteral("%1 against %2").arg(album).arg(whole.integrated())));
        QVERIFY(std::abs(album - (a.integrated() + b.integrated()) / 2) > 1);
        QVERIFY(std::isinf(LoudnessMeter::integratedOf({})));
    }

    // The encoder writes its decoded audio to a second output while it encodes: measured from that one
    // read, the loudness is the output's as a player decodes it.
    void measuredFromTheEncodersSecondOutput()
    {
        QTemporaryDir dir;
        const QByteArray output = QFile::encodeName(dir.filePath(QStringLiteral("out.mp3")));
        using namespace ProcessBackend;
        Pipe decoded;
        QCOMPARE(createPipe(decoded), 0);
        SpawnRequest r;
        r.program = resolveProgram("ffmpeg");
        const QByteArray source = "aevalsrc=0.1*sin(2*PI*440*t)|0.05*sin(2*PI*660*t):s=44100:d=8";
        const QByteArray encode = "-map 0:a -c:a libmp3lame -b:a 128k";
        const QByteArray second = "-map 0:a -f f32le -ac 2 -ar 44100 pipe:3";
        r.arguments = QByteArrayList{"ffmpeg", "-v", "error", "-f", "lavfi", "-i", source} +
                      encode.split(' ') + QByteArrayList{output} + second.split(' ');
        r.extraOutputs = {decoded.writeEnd};
        qint64 pid = 0;
        QCOMPARE(spawn(r, pid), 0);
        closeHandle(decoded.writeEnd);
        const LoudnessMeter meter = measurePipe(decoded.readEnd, 2, 44100);
        closeHandle(decoded.readEnd);
        int code = -1;
        QCOMPARE(waitChild(pid, true, code), WaitResult::Exited);
        QCOMPARE(code, 0);
        QVERIFY(QFileInfo(QFile::decodeName(output)).size() > 0);
        const double input = decode(QString::fromUtf8(source), 2, 44100).lufs;
        QVERIFY2(std::abs(meter.integrated() - input) <= 0.1,
                 qPrintable(QStringLiteral("%1 against the input's %2").arg(meter.integrated()).arg(input)));
    }

    void tagTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gain") << ReplayGain::gainText(ReplayGain::gainFor(-10.11)) << "-7.89 dB";
        QTest::newRow("positive gain") << ReplayGain::gainText(ReplayGain::gainFor(-20.104)) << "2.10 dB";
        QTest::newRow("no minus zero") << ReplayGain::gainText(-0.004) << "0.00 dB";
        QTest::newRow("peak") << ReplayGain::peakText(0.98883129) << "0.988831";
        QTest::newRow("r128 at its reference") << QString::number(ReplayGain::r128Gain(-23)) << "0";
        QTest::newRow("r128 q7.8") << QString::number(ReplayGain::r128Gain(-13)) << "-2560";
        QTest::newRow("r128 kept in 16 bits") << QString::number(ReplayGain::r128Gain(-200)) << "32767";
    }

    void tagTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void unusableFormatsAreRefused()
    {
        QVERIFY(!LoudnessMeter(0, 48000).isValid());
        QVERIFY(!LoudnessMeter(2, 0).isValid());
        LoudnessMeter none(0, 48000);
        none.add(nullptr, 10);
        QVERIFY(std::isinf(none.integrated()));
    }
};

QTEST_GUILESS_MAIN(TestLoudness)
#include "tst_loudness.moc"
