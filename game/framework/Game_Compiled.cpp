// The compiled game's descriptor: its names and functions, gathered from the
// records each compiled file declares.
#include "Code/ZK_Kit.h"

CompiledGameDescriptor* CompiledGame_Describe(CompiledGameDescriptor* descriptor) {
    return zk::Describe(descriptor);
}
