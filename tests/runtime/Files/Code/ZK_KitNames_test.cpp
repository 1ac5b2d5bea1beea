// The packing tool and the game are separate links; both must give every
// compiled function the same code index, whatever order static initialisation
// registered them in.
#include "Code/ZK_KitNames.h"
#include <gtest/gtest.h>
#include <cstring>

TEST(KitNames, CodeIndexesFollowFunctionNames) {
    CompiledGameDescriptor descriptor{};
    zk::Describe(&descriptor);
    ASSERT_GT(descriptor.m_codeCount, 1);
    for (int32_t i = 1; i < descriptor.m_codeCount; ++i)
        EXPECT_LE(std::strcmp(descriptor.m_functions[i - 1].m_name, descriptor.m_functions[i].m_name), 0)
            << descriptor.m_functions[i].m_name;
    int32_t i = 0;
    for (zk::Code* c = zk::Code::List().first; c; c = c->m_next, ++i) {
        EXPECT_EQ(c->CodeIndex(), i);
        EXPECT_STREQ(descriptor.m_functions[i].m_name, c->Name());
    }
    EXPECT_EQ(i, descriptor.m_codeCount);
}
