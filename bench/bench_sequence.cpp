// SequenceTrack_EvaluateChildren of a graphic track with position, scale,
// rotation, colour (blend_multiply) and origin children at a moving head,
// beside reading the same eleven channels directly with EvaluateChannel.
// The goal is at most 1.5 times the direct reads; the "rebuilds" counter
// reports the point lists rebuilt while the head moved (0 expected: nothing
// changes).
//
// SequenceManager::UpdateAll over a room of 1,000 sequence elements playing
// one 10-track sequence (two graphic tracks, each with position, scale,
// rotation and colour children), beside 1,000 instances whose step sets
// the same values by hand: the head advanced and wrapped, each value
// interpolated between its two keyframes and stored through the built-in
// variables (x, y, image_xscale, image_yscale, image_angle, image_blend), as
// compiled event code stores them; and the same stores written straight into
// the instance's fields. The goal is at most 3 times the hand-written step
// per instance. UpdateAll leaves the matrices of the nodes it moved to their
// first reader, as a hand step leaves an instance's transform to its
// drawing; a third run reads every node's matrix after the step, as the
// drawing does.
#include "Instance/Instance_Types.h"
#include "Layer/Layer_Manager.h"
#include "Layer/Layer_Types.h"
#include "MainThread.h"
#include "Room/Room_Types.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Main.h"
#include "Variable/Variable_BuiltIn.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Track.h"
#include "BenchMain.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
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

// ---------------------------------------------------------------------------
// Playing instances

constexpr int32_t kElements = 1000;
constexpr float kPlayLength = 120.0f;

// A real or colour track of two keyframes (0 and 60) of `channels` values.
SequenceTrack* TwoKeys(int32_t type, int32_t property, int32_t channels, float from, float to) {
    auto* track = static_cast<SequenceParamTrack*>(SequenceTrack_Create(type));
    track->m_subType = property;
    track->m_interpolation = 1;
    for (int32_t k = 0; k < 2; ++k) {
        KeyframeChannelMap map(1);
        for (int32_t c = 0; c < channels; ++c) {
            SequenceKeyframeData* data = SequenceKeyframeData_Create(type);
            data->m_channel = c;
            if (type == SEQ_TRACK_COLOUR)
                static_cast<SequenceColourKeyframeData*>(data)->m_colour = k ? 0xFF0000FFu : 0xFFFFFFFFu;
            else
                static_cast<SequenceRealKeyframeData*>(data)->m_value = k ? to : from;
            map.Insert(c, data);
        }
        track->GetOwnKeyframes()->AddKeyframe(false, false, std::move(map), k * 60.0f, 1);
    }
    return track;
}

struct Playing {
    CRoom* room;
    std::vector<CLayerSequenceElement*> elements;
    std::vector<CInstance*> instances;
    Playing() {
        Thread_MarkMainThread();
        CLayerManager::InitPools();
        CSequence* sequence = SequenceAssets::CreateSequence();
        sequence->m_length = kPlayLength;
        sequence->m_loopmode = SEQ_PLAY_LOOP;
        sequence->m_playbackSpeed = 1;
        sequence->m_playbackSpeedType = 1;
        for (int32_t g = 0; g < 2; ++g) {
            SequenceTrack* graphic = SequenceTrack_Create(SEQ_TRACK_GRAPHIC);
            KeyframeChannelMap sprite(1);
            sprite.Insert(0, SequenceKeyframeData_Create(SEQ_TRACK_GRAPHIC));
            graphic->GetOwnKeyframes()->AddKeyframe(false, false, std::move(sprite), 0, kPlayLength);
            graphic->AddChild(TwoKeys(SEQ_TRACK_REAL, SEQ_PROP_POSITION, 2, 0, 100));
            graphic->AddChild(TwoKeys(SEQ_TRACK_REAL, SEQ_PROP_SCALE, 2, 1, 2));
            graphic->AddChild(TwoKeys(SEQ_TRACK_REAL, SEQ_PROP_ROTATION, 1, 0, 90));
            graphic->AddChild(TwoKeys(SEQ_TRACK_COLOUR, SEQ_PROP_BLEND_MULTIPLY, 1, 0, 0));
            sequence->AddTrack(graphic);
        }
        room = new CRoom();
        Run_Room = room;
        CLayer* layer = CLayerManager::AddLayer(room, 0, "Sequences");
        for (int32_t i = 0; i < kElements; ++i) {
            CLayerSequenceElement* e = CLayerManager::GetNewSequenceElement();
            e->m_sequenceIndex = sequence->m_index;
            e->m_headPosition = static_cast<float>(i % 120);
            CLayerManager::AddElement(room, layer, e, true);
            elements.push_back(e);
        }
        for (int32_t i = 0; i < kElements; ++i) instances.push_back(new CInstance(100000 + i, -1, false, 0.0f, 0.0f));
    }
};

Playing& Players() {
    static Playing playing;
    return playing;
}

void BM_UpdateAll1000(benchmark::State& state) {
    Playing& p = Players();
    for (auto _ : state) SequenceManager::UpdateAll(p.room);
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_UpdateAll1000);

// The same, each node's matrix then read as the drawing reads it first (a
// matrix the step left to its reader is built there).
void BM_UpdateAllAndMatrices1000(benchmark::State& state) {
    Playing& p = Players();
    for (auto _ : state) {
        SequenceManager::UpdateAll(p.room);
        for (CLayerSequenceElement* e : p.elements)
            if (CSequenceInstance* instance = SequenceManager::GetInstance(e->m_instanceIndex))
                for (SequenceEvalNode* node = instance->m_root; node; node = node->m_next) {
                    node->EnsureMatrix();
                    benchmark::DoNotOptimize(node->m_values.matrix[12]);
                }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_UpdateAllAndMatrices1000);

// What a Step event would do by hand for the same two sprites: the head,
// then each value between its keyframes, stored through the built-in
// variables.
void BM_HandStepVariables1000(benchmark::State& state) {
    Playing& p = Players();
    const char* names[] = {"x", "y", "image_xscale", "image_yscale", "image_angle", "image_blend"};
    int32_t slots[6];
    for (int32_t i = 0; i < 6; ++i) slots[i] = Variable_BuiltIn_Find(names[i]);
    std::vector<float> heads(kElements);
    for (int32_t i = 0; i < kElements; ++i) heads[static_cast<size_t>(i)] = static_cast<float>(i % 120);
    const auto lerp = [](float a, float b, float head) { return a + (b - a) * std::clamp(head / 60.0f, 0.0f, 1.0f); };
    RValue v{};
    v.kind = KIND_NUMBER;
    for (auto _ : state) {
        for (int32_t i = 0; i < kElements; ++i) {
            float& head = heads[static_cast<size_t>(i)];
            head += 1.0f;
            if (head >= kPlayLength) head = std::fmod(head, kPlayLength);
            CInstance* instance = p.instances[static_cast<size_t>(i)];
            for (int32_t g = 0; g < 2; ++g) {
                const float values[6] = {lerp(0, 100, head), lerp(0, 100, head), lerp(1, 2, head), lerp(1, 2, head),
                                         lerp(0, 90, head),
                                         static_cast<float>(0xFFu | (static_cast<uint32_t>(lerp(255, 0, head)) * 0x10100u))};
                for (int32_t k = 0; k < 6; ++k) {
                    v.val = values[k];
                    Variable_BuiltIn_Set(instance, slots[k], ARRAY_INDEX_WHOLE, &v);
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_HandStepVariables1000);

// The same stores straight into the instance's fields.
void BM_HandStep1000(benchmark::State& state) {
    Playing& p = Players();
    std::vector<float> heads(kElements);
    for (int32_t i = 0; i < kElements; ++i) heads[static_cast<size_t>(i)] = static_cast<float>(i % 120);
    const auto lerp = [](float a, float b, float head) { return a + (b - a) * std::clamp(head / 60.0f, 0.0f, 1.0f); };
    for (auto _ : state) {
        for (int32_t i = 0; i < kElements; ++i) {
            float& head = heads[static_cast<size_t>(i)];
            head += 1.0f;
            if (head >= kPlayLength) head = std::fmod(head, kPlayLength);
            CInstance* instance = p.instances[static_cast<size_t>(i)];
            for (int32_t g = 0; g < 2; ++g) {
                instance->SetPosition(lerp(0, 100, head), lerp(0, 100, head));
                instance->i_imagescalex = lerp(1, 2, head);
                instance->i_imagescaley = lerp(1, 2, head);
                instance->i_imageangle = lerp(0, 90, head);
                const auto g8 = static_cast<uint32_t>(lerp(255, 0, head));
                instance->i_imageblend = 0xFFu | (g8 << 8) | (g8 << 16);
            }
            benchmark::DoNotOptimize(instance->i_imageblend);
        }
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_HandStep1000);

}  // namespace

ZENTRIK_BENCHMARK_MAIN();
