// SequenceTrack_EvaluateChildren of a graphic track with position, scale,
// rotation, colour (blend_multiply) and origin children at a moving head,
// beside reading the same eleven channels directly with EvaluateChannel.
// The goal is at most 1.5 times the direct reads; the "rebuilds" counter
// reports the point lists rebuilt while the head moved (0 expected: nothing
// changes).
#include "MainThread.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Track.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr float kLength = 120.0f;
constexpr int32_t kKeys = 8;

struct Bench {
    SequenceTrack* graphic;
    std::vector<SequenceParamTrack*> children;
    Bench() {
        Thread_MarkMainThread();
        graphic = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
        KeyframeChannelMap sprite(1);
        sprite.Insert(0, SequenceKeyframeData_Create(SEQ_TRACK_GRAPHIC));
        graphic->GetOwnKeyframes()->AddKeyframe(false, false, std::move(sprite), 0, kLength);
        const struct {
            int32_t type, property, channels;
        } rows[] = {{SEQ_TRACK_REAL, SEQ_PROP_POSITION, 2},
                    {SEQ_TRACK_REAL, SEQ_PROP_SCALE, 2},
                    {SEQ_TRACK_REAL, SEQ_PROP_ROTATION, 1},
                    {SEQ_TRACK_COLOUR, SEQ_PROP_BLEND_MULTIPLY, 1},
                    {SEQ_TRACK_REAL, SEQ_PROP_ORIGIN, 2}};
        for (const auto& row : rows) {
            auto* track = static_cast<SequenceParamTrack*>(SequenceTrack_Create(row.type));
            track->m_subType = row.property;
            track->m_interpolation = 1;
            for (int32_t k = 0; k < kKeys; ++k) {
                KeyframeChannelMap map(1);
                for (int32_t c = 0; c < row.channels; ++c) {
                    SequenceKeyframeData* data = SequenceKeyframeData_Create(row.type);
                    data->m_channel = c;
                    if (row.type == SEQ_TRACK_COLOUR)
                        static_cast<SequenceColourKeyframeData*>(data)->m_colour = 0xFF000000u | (k * 0x1F2F3Fu);
                    else
                        static_cast<SequenceRealKeyframeData*>(data)->m_value = static_cast<float>(k * (c + 1));
                    map.Insert(c, data);
                }
                track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), k * kLength / kKeys, 10);
            }
            graphic->AddChild(track);
            children.push_back(track);
        }
    }
    int64_t Rebuilds() const {
        int64_t n = 0;
        for (const SequenceParamTrack* t : children) n += t->m_pointRebuilds;
        return n;
    }
};

Bench& Setup() {
    static Bench bench;
    return bench;
}

float NextHead(float head) {
    head += 0.37f;
    return head >= kLength ? head - kLength : head;
}

void BM_EvaluateChildren(benchmark::State& state) {
    Bench& bench = Setup();
    SequenceEvalValues values;
    float head = 0;
    SequenceTrack_EvaluateChildren(bench.graphic, &values, ~uint64_t{0}, head, kLength);
    const int64_t before = bench.Rebuilds();
    for (auto _ : state) {
        head = NextHead(head);
        SequenceTrack_EvaluateChildren(bench.graphic, &values, ~uint64_t{0}, head, kLength);
        benchmark::DoNotOptimize(values.posX);
    }
    state.counters["rebuilds"] = static_cast<double>(bench.Rebuilds() - before);
}
BENCHMARK(BM_EvaluateChildren);

void BM_EvaluateChannelDirect(benchmark::State& state) {
    Bench& bench = Setup();
    float head = 0, sink = 0, value = 0;
    for (auto _ : state) {
        head = NextHead(head);
        for (SequenceParamTrack* track : bench.children) {
            const int32_t channels = track->m_type == SEQ_TRACK_COLOUR ? 4
                                     : track->m_subType == SEQ_PROP_ROTATION ? 1
                                                                             : 2;
            for (int32_t c = 0; c < channels; ++c) {
                track->EvaluateChannel(c, &value, head, kLength);
                sink += value;
            }
        }
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_EvaluateChannelDirect);

}  // namespace

ZENTRIK_BENCHMARK_MAIN();
