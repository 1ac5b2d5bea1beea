// The loader's helper threads: a large file's bytecode walk and reference
// patching split into parts that run side by side. The parts touch only the
// image and their own buffers; everything that reports or decides stays on
// the calling thread.
#pragma once
#include <cstdint>

namespace FormWorkers {

// How many parts `bytes` of work is split into: none smaller than the grain,
// a few per processor the process may run on (so that a part held up by
// another program is made up by the rest), at least one.
uint32_t Parts(uint64_t bytes);

// Runs work(part, context) for every part in [0, parts), the calling thread
// taking its share; returns when every part is done.
using Work = void (*)(uint32_t part, void* context);
void Run(uint32_t parts, Work work, void* context);

// The same with any callable.
template <class F>
void Run(uint32_t parts, F& work) {
    Run(parts, [](uint32_t part, void* context) { (*static_cast<F*>(context))(part); }, &work);
}

// Tests: the least work a part is given (0 restores the default), so that
// small files take the split paths too.
void SetGrain(uint64_t bytes);

}  // namespace FormWorkers
