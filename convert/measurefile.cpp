/*
 * Runs the encoder as a child process that decodes one stream and writes it as raw floats to its
 * descriptor 3, while a second thread reads that pipe and measures each range. The calling thread
 * meanwhile reads the encoder's merged output for progress and keeps its last 4 KiB. A stop, an
 * exception or a nonzero exit status then becomes the failure text beside whatever meters the
 * reader returned.
 */
#include "measurefile.h"

#include "commandline.h"
#include "encoderoutput.h"
#include "platform/exception.h"
#include "process.h"

#include <QDir>

#include <future>

FileMeasure measureFile(const QString &encoderPath, const QString &file, const MeasureRequest &request,
                        const std::function<bool(int percent)> &progress, const QString &inputFormat)
{
    FileMeasure result;
    TProcess process;
    std::future<std::vector<LoudnessMeter>> reader;
    QByteArray tail;
    bool stopped = false;
    try {
        // The format goes before -i so that it applies to the input rather than to an output.
        const QString format =
            inputFormat.isEmpty() ? QString() : QStringLiteral("-f ") + inputFormat + QLatin1Char(' ');
        process.setCommandLine(
            quoteArgument(encoderPath) + QStringLiteral(" -y ") + format + QStringLiteral("-i ") +
            quoteArgument(QDir::isAbsolutePath(file) ? file : QStringLiteral("file:") + file) +
            QLatin1Char(' ') + measureOutputText(request, 3));
        process.setOptions(poUsePipes | poStderrToOutPut | poNoConsole);
        process.setExtraOutputs(1);
        process.Execute();
        // Started only after Execute, since the extra output's handle exists from then on; the
        // reader drains the pipe to its end, so the encoder never blocks on it.
        reader = std::async(std::launch::async, [handle = process.ExtraOutput(0)->Handle(), request] {
            return measurePipe(handle, request);
        });
        TInputPipeStream *output = process.Output();
        OutputBlocks blocks;
        double duration = 0;
        char buffer[1024];
        for (;;) {
            // A silent encoder still gets progress(-1) every 200 ms, so a stop is noticed; when
            // Terminate fails, the loop goes on waiting.
            if (!output->waitForReadyRead(200)) {
                if (progress && !progress(-1) && process.Terminate(1)) {
                    stopped = true;
                    break;
                }
                if (!process.Running())
                    break;
                continue;
            }
            const qint32 n = output->Read(buffer, sizeof buffer);
            if (n <= 0)
                break;
            const QByteArray block = blocks.add(QByteArray(buffer, n));
            // At most 4096 bytes are kept, enough for the encoder's last lines.
            tail = (tail + block).right(4096);
            const std::optional<qint32> position = ParseOutput(block, duration, blocks.startsLine());
            if (position && progress && !progress(qBound(0, *position, 100)) && process.Terminate(1)) {
                stopped = true;
                break;
            }
        }
        process.WaitOnExit();
    } catch (const Exception &e) {
        if (process.Terminate(1))
            process.WaitOnExit();
        result.failure = e.message();
    }
    // The pipe closes once the encoder has ended, so this wait returns; when Execute threw, no
    // reader exists and meters stay empty.
    if (reader.valid())
        result.meters = reader.get();
    // A stop is checked first, since a terminated encoder also ends with a nonzero status.
    if (result.failure.isEmpty() && stopped)
        result.failure = QStringLiteral("Stopped");
    else if (result.failure.isEmpty() && process.ExitStatus() != 0) {
        // The encoder's last line says why it gave up.
        result.failure = decodeOutputText(tail).trimmed().section(QLatin1Char('\n'), -1).trimmed();
        if (result.failure.isEmpty())
            result.failure =
                QStringLiteral("The encoder ended with exit status %1").arg(process.ExitStatus());
    }
    return result;
}
