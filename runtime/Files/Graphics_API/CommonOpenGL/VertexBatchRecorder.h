// What each reservation of the vertex batch received, for checking the
// vertices that drawing code writes (tests and debugging tools).
#pragma once
#include <cstdint>
#include <vector>

struct GPUTexture;

struct VertexBatchRecord {
    int32_t kind;
    GPUTexture* texture;
    int32_t layout;
    int32_t count;
    std::vector<uint8_t> bytes;  // count vertices as written
};

// While a list is set, every reservation is appended to it; its bytes are
// copied at the next reservation or flush, once the caller has written them.
// With draw false the reservations are held in the list and not drawn (the
// caller writes into the record itself). Null stops recording.
void VertexBatch_SetRecorder(std::vector<VertexBatchRecord>* records, bool draw = true);
bool VertexBatch_IsRecording();
