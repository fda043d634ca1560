/*
 * Runs a probe program as a child process and asks it for each file's facts over two pipes, one
 * ProbeProtocol frame per question and per answer. The child is spawned on the first probe and
 * must first send the hello frame; after that it is reused for later files. A question with no
 * whole, decodable answer in time kills the child and gives the file empty facts, and the next
 * probe spawns a new one. If spawning or the hello fails, m_unusable is set and every later probe
 * returns nothing without trying again.
 */
#include "probeworker.h"

#include "convert/processbackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

namespace {
constexpr char programName[] = "tolvane-probe";
// Once its input is closed a probe program ends as soon as its file is read.
constexpr int endMsecs = 2000;
} // namespace

// Empty unless a candidate passes isExecutable. In that case start() fails at once, so probe()
// marks the worker unusable.
QByteArray ProbeWorker::defaultProgram()
{
    const QString beside =
        QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(programName);
    if (QFileInfo(beside).isExecutable())
        return QFile::encodeName(beside);
#ifdef TOLVANE_PROBE_BUILD_PATH
    if (QFileInfo(QStringLiteral(TOLVANE_PROBE_BUILD_PATH)).isExecutable())
        return QByteArrayLiteral(TOLVANE_PROBE_BUILD_PATH);
#endif
    return QByteArray();
}

ProbeWorker::ProbeWorker(QByteArray program, int answerMsecs)
    : m_program(std::move(program)), m_answerMsecs(answerMsecs)
{}

ProbeWorker::~ProbeWorker()
{
    end();
}

bool ProbeWorker::start()
{
    if (m_program.isEmpty())
        return false;
    ProcessBackend::Pipe input, output;
    if (ProcessBackend::createPipe(input) != 0)
        return false;
    if (ProcessBackend::createPipe(output) != 0) {
        ProcessBackend::closeHandle(input.readEnd);
        ProcessBackend::closeHandle(input.writeEnd);
        return false;
    }
    ProcessBackend::SpawnRequest request;
    request.program = m_program;
    request.arguments = {m_program};
    request.stdIn = input.readEnd;
    request.stdOut = output.writeEnd;
    // A terminal's Ctrl+C or Ctrl+Z is for the program to act on; its probe programs end with it.
    request.newProcessGroup = true;
    const int error = ProcessBackend::spawn(request, m_pid);
    // The parent closes the child's ends of both pipes whether or not the spawn worked. Closing
    // m_toChild then gives the child end of input, and a child that dies shows up as end of data
    // on m_fromChild.
    ProcessBackend::closeHandle(input.readEnd);
    ProcessBackend::closeHandle(output.writeEnd);
    m_toChild = input.writeEnd;
    m_fromChild = output.readEnd;
    if (error != 0) {
        m_pid = 0;
        end();
        return false;
    }
    // The first frame says the program runs and has its library.
    QByteArray hello;
    if (receive(hello) && hello == ProbeProtocol::hello())
        return true;
    end();
    return false;
}

void ProbeWorker::end()
{
    // Closing the input first lets the program end by itself. Only a child still running after
    // endMsecs is killed, and in both cases it is waited for.
    ProcessBackend::closeHandle(m_toChild);
    ProcessBackend::closeHandle(m_fromChild);
    m_toChild = m_fromChild = -1;
    if (m_pid <= 0)
        return;
    int exitCode = 0;
    if (ProcessBackend::waitChildFor(m_pid, endMsecs, exitCode) == ProcessBackend::WaitResult::Running) {
        ProcessBackend::killChild(m_pid);
        ProcessBackend::waitChild(m_pid, true, exitCode);
    }
    m_pid = 0;
}

bool ProbeWorker::receive(QByteArray &payload)
{
    // One deadline covers both the header and the payload, so a child that trickles bytes still
    // has only answerMsecs for the whole frame. Each read asks for at most 1 MiB.
    const QDeadlineTimer deadline(m_answerMsecs);
    const auto readAll = [&](char *data, qint64 size) {
        while (size > 0) {
            if (!ProcessBackend::waitReadable(m_fromChild, int(deadline.remainingTime())))
                return false;
            const qint32 n =
                ProcessBackend::readHandle(m_fromChild, data, qint32(qMin<qint64>(size, 1 << 20)));
            if (n <= 0)
                return false;
            data += n;
            size -= n;
        }
        return true;
    };
    char header[4];
    if (!readAll(header, sizeof header))
        return false;
    const qint64 length = ProbeProtocol::payloadLength(header);
    if (length < 0)
        return false;
    payload.resize(length);
    return readAll(payload.data(), length);
}

std::optional<ListProbe> ProbeWorker::probe(const QString &fileName)
{
    if (m_unusable)
        return std::nullopt;
    if (m_pid <= 0 && !start()) {
        m_unusable = true;
        return std::nullopt;
    }
    const QByteArray request = ProbeProtocol::frame(ProbeProtocol::encodeName(fileName));
    QByteArray answer;
    ListProbe facts;
    if (ProcessBackend::writeHandle(m_toChild, request.constData(), qint32(request.size())) ==
            request.size() &&
        receive(answer) && ProbeProtocol::decodeProbe(answer, facts))
        return facts;
    // The library crashed or hung on this file: it is listed as one it cannot read.
    ProcessBackend::killChild(m_pid);
    end();
    // The result is empty facts rather than nothing, because the header says nothing sends the
    // caller to read the file itself. end() has left m_pid at 0, so the next probe starts a new
    // child.
    return ListProbe();
}
