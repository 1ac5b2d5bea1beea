// Stands in for the unhandled-exception report until the script's handler
// can be set: the message is shown and the program ends with status 1.
#include "Code/VM_ExecError.h"
#include "Code/VM_ExecException.h"

#include <cstdlib>
#include <string>

void VM_ReportUnhandledException(const QBZKCException& exception) {
    std::string text = exception.Message();
    text += "\n";
    RuntimeError_Show(text.c_str(), true);
    std::exit(1);
}
