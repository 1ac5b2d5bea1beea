// Compiled scripts using buffers through the built-in table, as game code
// calls them.
#include "runtime/Files/Code/kit_samples/KitSamples.h"

#include "Buffer/Buffer_Manager.h"
#include "Buffer/IBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kit::KitFixture;
using zk::Value;

namespace {

// Elements as texts: strings as they are, numbers of each kind printed.
std::vector<std::string> Elements(const RValue& value) {
    std::vector<std::string> out;
    if (KindOf(value) != KIND_ARRAY || !value.pArray) return out;
    for (int32_t i = 0; i < value.pArray->m_length; ++i) {
        const RValue& e = value.pArray->m_pArray[i];
        switch (KindOf(e)) {
            case KIND_STRING: out.push_back(kit::Text(e)); break;
            case KIND_INT32: out.push_back("i" + std::to_string(e.v32)); break;
            case KIND_INT64: out.push_back("l" + std::to_string(e.v64)); break;
            default: out.push_back(std::to_string(e.val)); break;
        }
    }
    return out;
}

Value Values() {
    Value values = zk::NewArray();
    const double numbers[] = {200, -5, 65535, -32768, 4000000000.0, -7, 0.5, 1.5, 0.1, 1};
    for (int32_t i = 0; i < 10; ++i) zk::Store(values, i, numbers[i]);
    zk::Store(values, 10, ZK_STR("str"));
    zk::Store(values, 11, -2);
    zk::Store(values, 12, ZK_STR("txt"));
    return values;
}

}  // namespace

TEST_F(KitFixture, AScriptWritesAndReadsEveryDataTypeInEachBufferType) {
    const std::vector<std::string> all = {"i200", "i-5", "i65535", "i-32768", "l4000000000", "i-7", "0.500000",
                                          "1.500000", "0.100000", "i1", "str", "l-2", "txt"};
    for (int32_t type : {BUFFER_FIXED, BUFFER_GROW, BUFFER_WRAP, BUFFER_VBUFFER})
        EXPECT_EQ(Elements(Run(zkc_Script_buffer_every_type, nullptr, {static_cast<double>(type), Values()})), all) << type;
    // A fast buffer takes only the byte; its other reads give the real 0.
    std::vector<std::string> fast(13, "0.000000");
    fast[0] = "200.000000";
    EXPECT_EQ(Elements(Run(zkc_Script_buffer_every_type, nullptr, {BUFFER_FAST, Values()})), fast);
    EXPECT_EQ(Buffer_CountActive(nullptr, nullptr), 0);
}

TEST_F(KitFixture, AScriptsBufferKeepsItsBytesThroughCompressionAndBase64) {
    const std::vector<std::string> abc = {"900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
                                          std::to_string(static_cast<double>(~0x352441C2u))};
    EXPECT_EQ(Elements(Run(zkc_Script_buffer_digests, nullptr, {ZK_STR("abc")})), abc);
}
