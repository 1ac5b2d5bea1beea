// Digest throughput over 1 MiB, and over a 40-byte key (the size of a map
// key's hash): the engine's CRC-32 (zlib), MD5 and SHA-1 (OpenSSL's digest
// interface) beside the hand-written forms in DigestReference.h, in one run.
// Bytes per second are reported as bytes_per_second.
#include "DigestReference.h"
#include "Support/Support_Digest.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Fills the buffer from a fixed seed, so an engine function and its reference hash the same bytes
// on every run. The state wraps modulo 2^32, where the low byte of such a sequence repeats after
// at most 256 steps; taking the top byte (x >> 24) avoids that short cycle.
std::vector<uint8_t> Data(size_t size) {
    std::vector<uint8_t> data(size);
    uint32_t x = 0x12345678u;
    for (uint8_t& b : data) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return data;
}

// Apply calls this at registration and each Arg adds a case: BM_Md5 runs as BM_Md5/40 and
// BM_Md5/1048576. Sharing it gives every engine case a reference case of the same size.
void Sizes(benchmark::internal::Benchmark* b) { b->Arg(40)->Arg(1 << 20); }

void BM_Crc32(benchmark::State& state) {
    const auto data = Data(static_cast<size_t>(state.range(0)));
    // The checksum is not used otherwise, so without DoNotOptimize the compiler could drop the
    // call and time an empty loop.
    for (auto _ : state) benchmark::DoNotOptimize(CRC32_Bytes(data.data(), static_cast<int32_t>(data.size())));
    // The total of the whole run, not of one iteration: 1000 iterations of 40 bytes give 40000,
    // which the library divides by the elapsed time.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32)->Apply(Sizes);

void BM_Crc32Reference(benchmark::State& state) {
    const auto data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(ref::RefCRC32_Bytes(data.data(), static_cast<int32_t>(data.size())));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32Reference)->Apply(Sizes);

// A map key's hash: a short text up to its terminator.
void BM_Crc32String(benchmark::State& state) {
    std::string key(static_cast<size_t>(state.range(0)), 'k');
    // No length is passed, so finding the terminator is part of the time.
    for (auto _ : state) benchmark::DoNotOptimize(CRC32_String(key.c_str()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32String)->Arg(8)->Arg(40);

void BM_Crc32StringReference(benchmark::State& state) {
    std::string key(static_cast<size_t>(state.range(0)), 'k');
    for (auto _ : state) benchmark::DoNotOptimize(ref::RefCRC32_String(key.c_str()));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Crc32StringReference)->Arg(8)->Arg(40);

void BM_Md5(benchmark::State& state) {
    const auto data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // Each iteration is a whole message with its own context: Init, then Update, then Final.
        // The fixed cost shows most at 40 bytes, where MD5's padding (40 + 1 + 8 = 49) still fits
        // one 64-byte block, against 16385 blocks for 1 MiB.
        Md5Hasher context;
        Md5Hasher::Init(&context);
        Md5Hasher::Update(&context, data.data(), static_cast<uint32_t>(data.size()));
        Md5Hasher::Final(&context);
        benchmark::DoNotOptimize(context.m_digest[0]);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5)->Apply(Sizes);

void BM_Md5Reference(benchmark::State& state) {
    const auto data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        ref::RefMd5 context;
        ref::RefMd5::Init(&context);
        ref::RefMd5::Update(&context, data.data(), static_cast<uint32_t>(data.size()));
        ref::RefMd5::Final(&context);
        benchmark::DoNotOptimize(context.m_digest[0]);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Md5Reference)->Apply(Sizes);

void BM_Sha1(benchmark::State& state) {
    const auto data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        // SHA-1 pads to 64-byte blocks as MD5 does, so the block counts match those of BM_Md5.
        Sha1Hasher context;
        Sha1Hasher::Reset(&context);
        Sha1Hasher::Input(&context, data.data(), static_cast<int32_t>(data.size()));
        Sha1Hasher::Result(&context);
        benchmark::DoNotOptimize(context.m_hash[0]);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha1)->Apply(Sizes);

void BM_Sha1Reference(benchmark::State& state) {
    const auto data = Data(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        ref::RefSha1 context;
        ref::RefSha1::Reset(&context);
        ref::RefSha1::Input(&context, data.data(), static_cast<int32_t>(data.size()));
        ref::RefSha1::Result(&context);
        benchmark::DoNotOptimize(context.m_hash[0]);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sha1Reference)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
