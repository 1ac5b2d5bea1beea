// The drawing built-ins' fixture: the graphics device at 640 x 480 with its
// default states, a built-in table holding the drawing registrars' rows, the
// draw state back at its start, and calls by name.
#pragma once
#include "runtime/Files/Function/Function_TestCall.h"

#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Function.h"
#include "Graphics/Graphics_Draw.h"
#include "Graphics_API/CommonOpenGL/VertexBatch.h"
#include "Graphics_API/CommonOpenGL/VertexBatchRecorder.h"
#include "Run/Run_Registrars.h"
#include "support/BuiltinCall.h"
#include "support/GLDevice.h"

#include <string>
#include <vector>

namespace drawtest {

using fntest::A;

struct DrawTest : fntest::BuiltinTest {
    testbuiltins::BuiltinTableSwap table;
    std::vector<VertexBatchRecord> records;

    void SetUp() override {
        BuiltinTest::SetUp();
        ASSERT_TRUE(gltest::EnsureDevice()) << "no GLES 3 context";
        gltest::ResetDevice(640, 480);
        table.Empty();
        Graphics_RegisterFunctions();
        Matrix_InitFunctions();
        VertexBuffer_RegisterFunctions();
        GR_Draw_ResetState();
    }
    void TearDown() override {
        VertexBatch_SetRecorder(nullptr);
        VertexBatch_Flush();
        GR_Draw_ResetState();
        BuiltinTest::TearDown();
        table.Restore();
    }

    RValue& Named(const char* name, const std::vector<A>& list = {}) {
        int row = -1;
        EXPECT_TRUE(FindFunctionId(name, &row)) << name;
        RValue* result = Keep(RValue{});
        RValue_SetUndefined(result);
        if (row >= 0) CallBuiltinRow(row, *result, nullptr, nullptr, static_cast<int>(list.size()), Args(list));
        return *result;
    }
    std::string Error(const char* name, const std::vector<A>& list = {}) {
        return testbuiltins::ErrorOf([&] { Named(name, list); });
    }
    double Number(const char* name, const std::vector<A>& list = {}) { return Named(name, list).val; }

    // The reservations a call makes, each with its vertices.
    std::vector<VertexBatchRecord>& Record(const char* name, const std::vector<A>& list) {
        VertexBatch_Flush();
        records.clear();
        VertexBatch_SetRecorder(&records);
        Named(name, list);
        VertexBatch_SetRecorder(nullptr);
        return records;
    }
};

// Vertex i of a record: x, y and colour (16- and 24-byte layouts alike).
struct V {
    float x, y;
    uint32_t colour;
};
inline V At(const VertexBatchRecord& r, int32_t i) {
    const uint8_t* p = r.bytes.data() + static_cast<size_t>(i) * static_cast<size_t>(r.layout);
    V v;
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    std::memcpy(&v.colour, p + 12, 4);
    return v;
}

}  // namespace drawtest
