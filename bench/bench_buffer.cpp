// Buffer throughput over 64 MiB, straight on the buffer object:
// - typed writes and reads of a repeating record of u8, s16, s32, u32, f32,
//   f64 and a short string (27 bytes, alignment 1);
// - WriteBytes and ReadBytes of the whole 64 MiB;
// - memcpy of the same 64 MiB in the same run, for scale.
// Bytes per second are reported as bytes_per_second (GB/s = that / 1e9).
#include "Buffer/IBuffer.h"
#include "Base/Code_Value.h"
#include "MainThread.h"
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSize = 64 << 20;
constexpr int32_t kRecord = 1 + 2 + 4 + 4 + 4 + 8 + 4;  // the string "abc" and its terminator
// Rounded down so that whole records stay inside the fixed buffer: 67108864 / 27 gives 2485513
// records, with 13 bytes left over.
constexpr int32_t kRecords = kSize / kRecord;

RValue Number(double d) {
    RValue v;
    v.val = d;
    v.flags = 0;
    v.kind = KIND_NUMBER;
    return v;
}

// One value for each field of the record, built once so that the timed loops don't include making
// them. The u32 value is above the signed 32-bit range. Only text needs freeing.
struct Record {
    RValue u8 = Number(200), s16 = Number(-1234), s32 = Number(-123456), u32 = Number(4000000000.0),
           f32 = Number(1.5), f64 = Number(0.1), text;
    Record() { RValue_InitString(&text, "abc"); }
    ~Record() { RValue_Free(&text); }
};

// Fills the buffer from the start with kRecords records. The order of the fields here must match
// kTypes in BM_TypedRead.
void WriteRecords(IBuffer& b, Record& r) {
    b.Seek(0, 0);
    for (int32_t i = 0; i < kRecords; ++i) {
        // With alignment 1 no padding goes between fields, which is what makes a record exactly
        // kRecord bytes.
        b.Write(BUFFER_U8, &r.u8);
        b.Write(BUFFER_S16, &r.s16);
        b.Write(BUFFER_S32, &r.s32);
        b.Write(BUFFER_U32, &r.u32);
        b.Write(BUFFER_F32, &r.f32);
        b.Write(BUFFER_F64, &r.f64);
        b.Write(BUFFER_STRING, &r.text);
    }
}

void BM_TypedWrite(benchmark::State& state) {
    Thread_MarkMainThread();
    CBuffer b(kSize, BUFFER_FIXED, 1);
    Record r;
    for (auto _ : state) {
        WriteRecords(b, r);
        benchmark::DoNotOptimize(b.m_pData);
    }
    // Counts the bytes of the whole records, not kSize, as the last 13 bytes are not written.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kRecords) * kRecord);
}

void BM_TypedRead(benchmark::State& state) {
    Thread_MarkMainThread();
    CBuffer b(kSize, BUFFER_FIXED, 1);
    Record r;
    // The records are written before timing starts, so the loop measures reads alone and finds a
    // terminated string where it expects one.
    WriteRecords(b, r);
    // Each read starts where the one before it ended, so a type out of order would shift every
    // later field.
    static const int32_t kTypes[] = {BUFFER_U8, BUFFER_S16, BUFFER_S32, BUFFER_U32, BUFFER_F32, BUFFER_F64, BUFFER_STRING};
    RValue out;
    RValue_SetUndefined(&out);
    for (auto _ : state) {
        b.Seek(0, 0);
        for (int32_t i = 0; i < kRecords; ++i)
            for (int32_t type : kTypes) b.Read(type, &out);
        benchmark::DoNotOptimize(out);
    }
    // The last type read is the string, so out can still hold text when the loop ends.
    RValue_Free(&out);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kRecords) * kRecord);
}

void BM_WriteBytes(benchmark::State& state) {
    CBuffer b(kSize, BUFFER_FIXED, 1);
    // Filled before the loop, so the source's memory has already been touched when timing starts.
    std::vector<uint8_t> source(kSize, 7);
    for (auto _ : state) {
        // Without going back to the start, a second pass would begin at the end of a buffer that
        // is already full.
        b.Seek(0, 0);
        b.WriteBytes(source.data(), 1, kSize);
        benchmark::DoNotOptimize(b.m_pData);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize));
}

void BM_ReadBytes(benchmark::State& state) {
    CBuffer b(kSize, BUFFER_FIXED, 1);
    std::vector<uint8_t> target(kSize);
    for (auto _ : state) {
        b.Seek(0, 0);
        b.ReadBytes(target.data(), 1, kSize);
        benchmark::DoNotOptimize(target.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize));
}

void BM_Memcpy(benchmark::State& state) {
    // Both vectors are initialised here, so the first touch of their pages is not part of the
    // copy's time.
    std::vector<uint8_t> source(kSize, 7), target(kSize);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), kSize);
        benchmark::DoNotOptimize(target.data());
        // Makes the copied bytes count as observed, so the compiler cannot drop the memcpy as
        // having no effect.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kSize));
}

}  // namespace

// Registered first, so the plain copy's figure is listed ahead of the buffer results it gives the
// scale for.
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
