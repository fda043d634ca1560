/*
 * TProcess keeps Windows-style process properties and turns them into creation flags, a startup
 * record and an environment block, from which Execute builds a ProcessBackend::SpawnRequest and
 * starts the child. With pipes, Execute creates one pipe per stream and extra output. The parent
 * closes the child's ends and wraps its own ends in pipe streams. Whether the child still runs,
 * and its exit code, change only in readExit, under m_reapLock. Running, ExitStatus, WaitOnExit,
 * waitForExit and the handle cleanup all reach the child through it.
 */
#include "process.h"

#include "commandline.h"

#include <QFile>
#include <array>
#include <utility>

using namespace ProcessFlags;

namespace {

// creationFlags ORs in the flag of each option set here; of the result, Execute reads back only
// the suspension, process-group and idle-priority bits.
constexpr std::array<std::pair<TProcessOption, quint32>, 7> CreationFlagTable{{
    {poRunSuspended, CREATE_SUSPENDED},
    {poNoConsole, 0x8},
    {poNewConsole, 0x10},
    {poDefaultErrorMode, 0x04000000},
    {poNewProcessGroup, CREATE_NEW_PROCESS_GROUP},
    {poDebugProcess, 0x1},
    {poDebugOnlyThisProcess, 0x2},
}};

// Priority classes in the order of TProcessPriority.
constexpr std::array<quint32, 4> PriorityClasses{0x80, IDLE_PRIORITY_CLASS, 0x20, 0x100};

// Show commands in the order of TShowWindowOptions.
constexpr std::array<quint16, 13> ShowCommands{0, 0, 3, 6, 9, 5, 10, 3, 2, 7, 8, 4, 1};

// startupRecord ORs in the flag of each startup option set here, then adjusts the show-window,
// standard-handle and fill-attribute bits from the other properties.
constexpr std::array<std::pair<TStartupOption, quint32>, 5> StartupFlagTable{{
    {suoUseShowWindow, STARTF_USESHOWWINDOW},
    {suoUseSize, 0x2},
    {suoUsePosition, 0x4},
    {suoUseCountChars, 0x8},
    {suoUseFillAttribute, STARTF_USEFILLATTRIBUTE},
}};

// Execute passes this as the child's niceness when the priority is ppIdle.
constexpr int IdleNiceness = 19;
// ExitStatus reads this when the child is gone but waitChild failed to report its code.
constexpr quint32 LostExitCode = 255;

} // namespace

TProcess::TProcess(QObject *Owner) : QObject(Owner) {}

TProcess::~TProcess()
{
    // Streams go first, then an ended child is reaped before the handles are dropped.
    FreeStreams();
    CloseProcessHandles();
}

bool TProcess::Active()
{
    return Running();
}

void TProcess::setActive(bool value)
{
    const bool running = Running();
    if (value && !running)
        Execute();
    else if (!value && running)
        Terminate(0);
}

// poNewConsole wins over poNoConsole, and poRunSuspended drops poWaitOnExit, so a child started
// stopped is not waited on; e.g. poNoConsole|poNewConsole keeps only poNewConsole.
void TProcess::setOptions(TProcessOptions value)
{
    m_options = value;
    if (m_options & poNewConsole)
        m_options &= ~poNoConsole;
    if (m_options & poRunSuspended)
        m_options &= ~poWaitOnExit;
}

// Each window setter only sets its startup option for a nonzero value; zero never clears an option
// set earlier.
void TProcess::setWindowColumns(quint32 value)
{
    m_windowColumns = value;
    if (value)
        m_startupOptions |= suoUseCountChars;
}

void TProcess::setWindowRows(quint32 value)
{
    m_windowRows = value;
    if (value)
        m_startupOptions |= suoUseCountChars;
}

void TProcess::setWindowLeft(quint32 value)
{
    m_windowLeft = value;
    if (value)
        m_startupOptions |= suoUsePosition;
}

void TProcess::setWindowTop(quint32 value)
{
    m_windowTop = value;
    if (value)
        m_startupOptions |= suoUsePosition;
}

void TProcess::setWindowWidth(quint32 value)
{
    m_windowWidth = value;
    if (value)
        m_startupOptions |= suoUseSize;
}

void TProcess::setWindowHeight(quint32 value)
{
    m_windowHeight = value;
    if (value)
        m_startupOptions |= suoUseSize;
}

quint32 TProcess::creationFlags() const
{
    // The priority enum indexes the class table, so ppIdle gives IDLE_PRIORITY_CLASS; with
    // poRunSuspended as well the result is 0x40|0x4 = 0x44.
    quint32 flags = PriorityClasses[m_priority];
    for (const auto &[option, flag] : CreationFlagTable)
        if (m_options & option)
            flags |= flag;
    return flags;
}

TStartupRecord TProcess::startupRecord() const
{
    TStartupRecord r;
    for (const auto &[option, flag] : StartupFlagTable)
        if (m_startupOptions & option)
            r.dwFlags |= flag;
    // swoNone clears the show-window flag even when suoUseShowWindow is set, and any other value
    // sets it.
    if (m_showWindow == swoNone)
        r.dwFlags &= ~STARTF_USESHOWWINDOW;
    else
        r.dwFlags |= STARTF_USESHOWWINDOW;
    // Execute decides whether to create pipes from this flag alone.
    if (m_options & poUsePipes)
        r.dwFlags |= STARTF_USESTDHANDLES;
    if (m_fillAttribute != 0)
        r.dwFlags |= STARTF_USEFILLATTRIBUTE;
    // The show-window enum indexes the 13-entry command table, one entry per value.
    r.wShowWindow = ShowCommands[m_showWindow];
    r.dwFillAttribute = m_fillAttribute;
    r.dwX = m_windowLeft;
    r.dwY = m_windowTop;
    r.dwXSize = m_windowWidth;
    r.dwYSize = m_windowHeight;
    r.dwXCountChars = m_windowColumns;
    r.dwYCountChars = m_windowRows;
    return r;
}

QByteArray TProcess::environmentBlock() const
{
    QByteArray block;
    // An empty list gives an empty block, so Execute passes no entries and the child keeps the
    // parent's environment; {"A=1","B=2"} gives "A=1\0B=2\0\0".
    if (m_environment.isEmpty())
        return block;
    for (const QString &entry : m_environment) {
        block += entry.toLocal8Bit();
        block += '\0';
    }
    block += '\0';
    return block;
}

void TProcess::Execute()
{
    QString commandLine = m_commandLine;
    // Without an application name the command line is required; with one and an empty command
    // line, the name serves as the command line.
    if (m_applicationName.isEmpty()) {
        if (m_commandLine.isEmpty())
            throw EProcess(QStringLiteral("Cannot execute empty command-line"));
    } else if (commandLine.isEmpty()) {
        commandLine = m_applicationName;
    }

    // A child of an earlier Execute that has ended since is reaped here rather than left behind.
    Running();

    const quint32 flags = creationFlags();
    const TStartupRecord startup = startupRecord();
    ProcessBackend::SpawnRequest request;
    for (const QString &argument : splitCommandLine(commandLine))
        request.arguments.append(QFile::encodeName(argument));
    // Without an application name the program is the first argument, looked up on PATH when it has
    // no slash.
    request.program = m_applicationName.isEmpty() ? ProcessBackend::resolveProgram(request.arguments.value(0))
                                                  : QFile::encodeName(m_applicationName);
    // The terminating zero bytes leave empty pieces, which are skipped.
    for (const QByteArray &entry : environmentBlock().split('\0'))
        if (!entry.isEmpty())
            request.environment.append(entry);
    request.directory = QFile::encodeName(m_currentDirectory);
    request.suspended = flags & CREATE_SUSPENDED;
    request.newProcessGroup = flags & CREATE_NEW_PROCESS_GROUP;
    if (flags & IDLE_PRIORITY_CLASS)
        request.niceness = IdleNiceness;

    const bool usePipes = startup.dwFlags & STARTF_USESTDHANDLES;
    const bool merged = m_options & poStderrToOutPut;
    ProcessBackend::Pipe in, out, err;
    int error = 0;
    // After the first failure no further pipe is created, but the code runs on so that one cleanup
    // path closes whatever exists. Ends never created stay NoHandle, which closeHandle ignores.
    if (usePipes) {
        error = ProcessBackend::createPipe(in);
        if (!error)
            error = ProcessBackend::createPipe(out);
        if (!error && !merged)
            error = ProcessBackend::createPipe(err);
        // Merged, the child's stderr writes into the output pipe, so both read handles are the
        // same descriptor.
        if (merged)
            err.readEnd = out.readEnd;
        request.stdIn = in.readEnd;
        request.stdOut = out.writeEnd;
        request.stdErr = merged ? out.writeEnd : err.writeEnd;
    }
    // Extra outputs exist only with pipes; becoming the child's descriptors 3, 4, ... follows
    // their order here.
    std::vector<ProcessBackend::Pipe> extra(usePipes ? std::size_t(m_extraOutputCount) : 0);
    for (ProcessBackend::Pipe &p : extra) {
        if (!error)
            error = ProcessBackend::createPipe(p);
        request.extraOutputs.append(p.writeEnd);
    }

    qint64 pid = 0;
    if (!error)
        error = ProcessBackend::spawn(request, pid);

    // The parent closes the child's ends whether or not spawn succeeded, so its readers see the
    // end of data once the child exits.
    if (usePipes) {
        ProcessBackend::closeHandle(in.readEnd);
        ProcessBackend::closeHandle(out.writeEnd);
        if (!merged)
            ProcessBackend::closeHandle(err.writeEnd);
        CreateStreams(in.writeEnd, out.readEnd, err.readEnd);
    }
    // Only the child writes them: its end is the one that tells the reader the output has ended.
    for (const ProcessBackend::Pipe &p : extra) {
        ProcessBackend::closeHandle(p.writeEnd);
        if (error)
            ProcessBackend::closeHandle(p.readEnd);
        else
            m_extraOutputs.push_back(std::make_unique<TInputPipeStream>(p.readEnd));
    }
    if (error)
        throw EProcess(
            QStringLiteral("Failed to execute %1 : %2").arg(m_commandLine, QString::number(error)));

    // The backend's process handle is the process id, so both handles and the id hold the same
    // number.
    m_processHandle = ProcessBackend::Handle(pid);
    m_threadHandle = ProcessBackend::Handle(pid);
    m_processId = quint32(pid);
    // A fresh STILL_ACTIVE and a cleared termination code keep an earlier child's result from
    // showing. A suspended start counts as one suspension, so the first Resume continues it.
    m_exitCode = STILL_ACTIVE;
    m_terminateCode.reset();
    m_suspendCount = request.suspended ? 1 : 0;
    m_running = true;

    if ((m_options & poWaitOnExit) && !(m_options & poRunSuspended))
        WaitOnExit();
}

// With msecs 0 it only asks without waiting. Otherwise it first waits for the end without the
// lock, so pauseChild is never blocked for the whole wait.
ProcessBackend::WaitResult TProcess::readExit(int msecs)
{
    int code = 0;
    // Waited for without reaping: another thread may signal the child up to the moment it is reaped.
    if (msecs != 0 && !ProcessBackend::waitChildEnded(m_processHandle, msecs))
        return ProcessBackend::WaitResult::Running;
    const std::lock_guard lock(m_reapLock);
    const ProcessBackend::WaitResult result = ProcessBackend::waitChild(m_processHandle, false, code);
    switch (result) {
    case ProcessBackend::WaitResult::Running:
        return result;
    case ProcessBackend::WaitResult::Killed:
        // After Terminate(5) the exit status reads 5; a SIGKILL from elsewhere reads 128 plus the
        // signal.
        m_exitCode = m_terminateCode.value_or(quint32(code));
        break;
    case ProcessBackend::WaitResult::Exited:
        m_exitCode = quint32(code);
        break;
    case ProcessBackend::WaitResult::Failed:
        // The child is gone but its code is lost; it must not read as still active.
        m_exitCode = LostExitCode;
        break;
    }
    m_running = false;
    return result;
}

bool TProcess::Running()
{
    if (m_running)
        readExit(0);
    return m_running;
}

quint32 TProcess::ExitStatus()
{
    Running();
    return m_exitCode;
}

bool TProcess::WaitOnExit()
{
    // Without a handle no child was started; false, and nothing is marked running.
    if (m_processHandle == ProcessBackend::NoHandle) {
        m_running = false;
        return false;
    }
    if (!m_running)
        return true;
    return readExit(-1) != ProcessBackend::WaitResult::Failed;
}

bool TProcess::waitForExit(int msecs)
{
    if (m_running)
        readExit(msecs);
    return !m_running;
}

bool TProcess::Terminate(quint32 ExitCode)
{
    // ExitStatus refreshes the state first; a child never started reads 0, so it too gives false.
    // The code is stored before the kill so a reap right after reads it, and dropped again when
    // the kill fails.
    if (ExitStatus() != STILL_ACTIVE)
        return false;
    m_terminateCode = ExitCode;
    if (m_options & poNewProcessGroup ? ProcessBackend::killGroup(m_processHandle)
                                      : ProcessBackend::killChild(m_processHandle))
        return true;
    m_terminateCode.reset();
    return false;
}

// Only the first Suspend stops the child and only the Resume that brings the count from 1 to 0
// continues it. Suspend gives 0 then 1, and Resume gives 2 then 1, continuing at the last. Resume
// at count 0 gives 0 and sends nothing.
qint32 TProcess::Suspend()
{
    if (!Running())
        return -1;
    const qint32 previous = m_suspendCount;
    if (previous == 0 && !ProcessBackend::stopChild(m_processHandle))
        return -1;
    ++m_suspendCount;
    return previous;
}

qint32 TProcess::Resume()
{
    if (!Running())
        return -1;
    const qint32 previous = m_suspendCount;
    if (previous == 1 && !ProcessBackend::continueChild(m_processHandle))
        return -1;
    if (previous > 0)
        --m_suspendCount;
    return previous;
}

bool TProcess::pauseChild()
{
    // Holding the lock keeps readExit from reaping meanwhile, so a true m_running means the id
    // still belongs to the child.
    const std::lock_guard lock(m_reapLock);
    if (!m_running)
        return false;
    return m_options & poNewProcessGroup ? ProcessBackend::stopGroup(m_processHandle)
                                         : ProcessBackend::stopChild(m_processHandle);
}

bool TProcess::continueChild()
{
    const std::lock_guard lock(m_reapLock);
    if (!m_running)
        return false;
    return m_options & poNewProcessGroup ? ProcessBackend::continueGroup(m_processHandle)
                                         : ProcessBackend::continueChild(m_processHandle);
}

void TProcess::CloseInput()
{
    if (m_input) {
        // Closing the parent's write end gives the child the end of its standard input.
        ProcessBackend::closeHandle(m_input->Handle());
        m_input.reset();
    }
}

void TProcess::CloseOutput()
{
    if (m_output) {
        ProcessBackend::closeHandle(m_output->Handle());
        m_output.reset();
    }
}

void TProcess::CloseStderr()
{
    if (m_stderr) {
        ProcessBackend::closeHandle(m_stderr->Handle());
        m_stderr.reset();
    }
}

void TProcess::CreateStreams(ProcessBackend::Handle InHandle, ProcessBackend::Handle OutHandle,
                             ProcessBackend::Handle ErrHandle)
{
    FreeStreams();
    m_input = std::make_unique<TOutputPipeStream>(InHandle);
    m_output = std::make_unique<TInputPipeStream>(OutHandle);
    if (!(m_options & poStderrToOutPut))
        m_stderr = std::make_unique<TInputPipeStream>(ErrHandle);
}

void TProcess::setExtraOutputs(int count)
{
    // The count is kept within 0 and maxExtraOutputs; 7 becomes 4, -1 becomes 0.
    m_extraOutputCount = qBound(0, count, ProcessBackend::maxExtraOutputs);
}

TInputPipeStream *TProcess::ExtraOutput(int i) const
{
    return i >= 0 && i < int(m_extraOutputs.size()) ? m_extraOutputs[std::size_t(i)].get() : nullptr;
}

void TProcess::CloseExtraOutputs()
{
    for (const auto &stream : m_extraOutputs)
        ProcessBackend::closeHandle(stream->Handle());
    m_extraOutputs.clear();
}

void TProcess::FreeStreams()
{
    // Every stream is closed and dropped, so after this all stream accessors give null.
    CloseExtraOutputs();
    CloseStderr();
    CloseOutput();
    CloseInput();
}

void TProcess::CloseProcessHandles()
{
    // An ended child that nobody asked about yet is reaped, so it does not linger as a zombie.
    Running();
    m_processHandle = ProcessBackend::NoHandle;
    m_threadHandle = ProcessBackend::NoHandle;
}
