// The guard of the runner's entries (start, frame, end): a script exception
// nothing caught is reported, the report unwinds the game to the guard, and
// the process ends there with the report's status.
#pragma once
#include "Base/VM_ExecError.h"
#include "Code/VM_ExecException.h"

template <class Body>
void Runner_Guarded(Body&& body) {
    struct Catcher {
        Catcher() { ++g_UnhandledExitCatchers; }
        ~Catcher() { --g_UnhandledExitCatchers; }
        Catcher(const Catcher&) = delete;
        Catcher& operator=(const Catcher&) = delete;
    };
    try {
        Catcher catcher;
        try {
            body();
        } catch (const QBZKCException& exception) {
            VM_ReportUnhandledException(exception);
        }
    } catch (const UnhandledExceptionExit& exit) {
        Runner_ExitAfterUnhandled(exit.m_status);
    }
}
