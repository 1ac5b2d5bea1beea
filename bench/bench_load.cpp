// Loading a 50 MB game data file (header pass and chunk pass) in MB/s,
// beside reading the same file from the page cache with pread and copying it
// with memcpy: the loader's speed against the machine's.
#include "Base/Debug_Console.h"
#include "Code/VMBuffer.h"
#include "MainThread.h"
#include "MemoryManager.h"
#include "Pack_Game.h"
#include "Runner/Runner_Form.h"
#include "Runner/Runner_FormInternal.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCodes = 8000;
constexpr uint32_t kCodeLength = 4096;

// One code of the file: groups of 16 bytes, a reference (instruction and
// argument word: a variable push in the first 16 groups, a call in the next
// 4, two plain instructions after), then an instruction with 4 immediate
// bytes.
std::vector<uint8_t> CodeBytes() {
    std::vector<uint8_t> bytes(kCodeLength, 0);
    for (uint32_t at = 0; at + 16 <= kCodeLength; at += 16) {
        const uint32_t group = at / 16;
        const uint32_t reference = group < 16 ? 0x40050000u : group < 20 ? 0x59020000u : 0u;
        const uint32_t word = 0x40010000u;
        std::memcpy(&bytes[at], &reference, 4);
        // A variable's push takes no index and has its target in the word.
        const uint32_t argument = group < 16 ? 0xA0000000u : 0u;
        std::memcpy(&bytes[at + 4], &argument, 4);
        std::memcpy(&bytes[at + 8], &word, 4);
    }
    return bytes;
}

// About 50 MB: strings, code with variable and function references, and
// texture data.
const std::vector<uint8_t>& Image() {
    static std::vector<uint8_t> image = [] {
        Pack::Game game;
        for (int i = 0; i < 200000; ++i) game.strings.push_back("string_constant_number_" + std::to_string(i));
        const int codes = kCodes;
        const std::vector<uint8_t> codeBytes = CodeBytes();
        for (int c = 0; c < codes; ++c) {
            Pack::Code code;
            code.name = "zkc_Script_code_" + std::to_string(c);
            code.bytecode = codeBytes;
            game.code.push_back(std::move(code));
        }
        // Each reference takes a group of its own: variables the first 16 of
        // every code, functions the next 4.
        for (int v = 0; v < 2000; ++v) {
            Pack::Variable variable{"variable_" + std::to_string(v), -1, v, {}};
            for (int r = 0; r < 64; ++r) {
                const int n = v * 64 + r;
                variable.references.push_back({n % codes, 16u * static_cast<uint32_t>(n / codes)});
            }
            game.variables.push_back(std::move(variable));
        }
        game.globalVariables = 1000;
        game.instanceVariables = 1000;
        const char* functions[] = {"abs", "sqrt", "floor", "ceil", "round", "sign", "min", "max"};
        for (int f = 0; f < 8; ++f) {
            Pack::Function function{functions[f], {}};
            for (int r = 0; r < 4000; ++r) {
                const int n = f * 4000 + r;
                function.references.push_back({n % codes, 16u * static_cast<uint32_t>(16 + n / codes)});
            }
            game.functions.push_back(std::move(function));
        }
        Pack::Texture texture;
        texture.data.assign(4u << 20, 0x5A);
        game.textures.assign(3, texture);
        std::vector<uint8_t> bytes;
        std::string error;
        if (!Pack::WriteGameFile(game, &bytes, &error)) std::fprintf(stderr, "bench_load: %s\n", error.c_str());
        return bytes;
    }();
    return image;
}

void Quiet(const char*) {}

double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

void BM_LoadHeaderAndChunks(benchmark::State& state) {
    MemoryManager::Init();
    Thread_MarkMainThread();
    Console_SetSystemLog(&Quiet);
    const std::vector<uint8_t>& pristine = Image();
    const uint32_t size = static_cast<uint32_t>(pristine.size());
    // The passes patch the image, so each round loads a fresh copy.
    auto* work = static_cast<uint8_t*>(std::malloc(size));
    // The CPU time of every thread of the process, the loader's helpers among
    // them, over the loads alone: steadier than the wall time on a shared
    // machine.
    double allThreads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work, pristine.data(), size);
        state.ResumeTiming();
        const double before = ProcessSeconds();
        const bool ok = LoadGameHeader(work, size) && LoadGameChunks(work, size);
        allThreads += ProcessSeconds() - before;
        if (!ok) state.SkipWithError(GameFile_GetError());
        benchmark::DoNotOptimize(ok);
    }
    state.counters["cpu_all_ms"] = 1e3 * allThreads / static_cast<double>(state.iterations());
    Form_ForgetImage();
    std::free(work);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
    state.counters["file_MB"] = size / 1048576.0;
}

void BM_PreadFromPageCache(benchmark::State& state) {
    const std::vector<uint8_t>& image = Image();
    const testsupport::TempDir dir{"zentrik_bench_load"};
    const int fd = open((dir / "game.ios").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || write(fd, image.data(), image.size()) != static_cast<ssize_t>(image.size())) {
        state.SkipWithError("cannot write the temporary file");
        return;
    }
    std::vector<uint8_t> buffer(image.size());
    for (auto _ : state) {
        size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    close(fd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t>& image = Image();
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}

// The least a complete check of the same code must do: find every
// instruction's start, one after another (each length waits on its word: the
// operand bytes from a table by the word's top half, as the load's walk
// takes them), four codes side by side, nothing else. Fresh code each round,
// as the load meets it.
void BM_InstructionStartsOnly(benchmark::State& state) {
    const std::vector<uint8_t> one = CodeBytes();
    const size_t size = static_cast<size_t>(kCodes) * kCodeLength;
    std::vector<uint8_t> pristine(size), work(size);
    for (int c = 0; c < kCodes; ++c) std::memcpy(&pristine[static_cast<size_t>(c) * kCodeLength], one.data(), kCodeLength);
    std::vector<uint8_t> lengths(1u << 16);
    for (uint32_t top = 0; top < (1u << 16); ++top) lengths[top] = static_cast<uint8_t>(VM_InstructionLength(top << 16));
    uint64_t instructions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), pristine.data(), size);
        state.ResumeTiming();
        uint64_t count = 0;
        for (int c = 0; c + 4 <= kCodes; c += 4) {
            const uint8_t* code[4];
            uint32_t at[4] = {0, 0, 0, 0};
            for (int j = 0; j < 4; ++j) code[j] = &work[static_cast<size_t>(c + j) * kCodeLength];
            while (at[0] + 12 <= kCodeLength && at[1] + 12 <= kCodeLength && at[2] + 12 <= kCodeLength &&
                   at[3] + 12 <= kCodeLength) {
                for (int j = 0; j < 4; ++j) {
                    uint32_t word;
                    std::memcpy(&word, code[j] + at[j], 4);
                    at[j] += lengths[word >> 16];
                }
                count += 4;
            }
            for (int j = 0; j < 4; ++j)
                while (at[j] + 4 <= kCodeLength) {
                    uint32_t word;
                    std::memcpy(&word, code[j] + at[j], 4);
                    at[j] += lengths[word >> 16];
                    ++count;
                }
        }
        instructions = count;
        benchmark::DoNotOptimize(count);
    }
    state.counters["instructions"] = static_cast<double>(instructions);
    state.counters["per_instruction"] = benchmark::Counter(static_cast<double>(instructions) * state.iterations(),
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LoadHeaderAndChunks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreadFromPageCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstructionStartsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
