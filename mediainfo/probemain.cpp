// The probe program: reads files named on its standard input for the conversion list of the program
// that started it, and answers their facts on its standard output.
#include "listprobe.h"

#include <csignal>

int main()
{
    // The list may be closed while a file is read: its end of the pipe is simply gone.
    std::signal(SIGPIPE, SIG_IGN);
    return ProbeProtocol::serve(0, 1);
}
