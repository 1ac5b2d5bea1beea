// The compiled game's descriptor: its names and functions, gathered from the
// records each compiled file declares.
#include "Code/ZK_Kit.h"

CompiledGameDescriptor* CompiledGame_Describe(CompiledGameDescriptor* descriptor) {
    return zk::Describe(descriptor);
}

bool CompiledGame_IsConstructor(int32_t codeIndex) {
    for (const zk::Code* code = zk::Code::List().first; code; code = code->m_next)
        if (code->CodeIndex() == codeIndex) return code->IsConstructor();
    return false;
}
