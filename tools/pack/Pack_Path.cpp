// The PATH and TMLN chunks: a count, the record offsets, then the records,
// laid out by the loader's own record offsets. A moment's action list is
// written as an object event's.
#include "Pack_Game.h"

#include "Path/Path_Layout.h"
#include "TimeLine/TimeLine_Layout.h"

#include <cstring>

namespace Pack {

namespace {
// Appends at the end, so PutU32 and PutF32 extend the body, whereas SetU32 overwrites bytes that
// must already exist. Values are copied in the host's byte order.
void Put(std::vector<uint8_t>* bytes, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), p, p + n);
}
void PutU32(std::vector<uint8_t>* bytes, uint32_t v) { Put(bytes, &v, 4); }
void PutF32(std::vector<uint8_t>* bytes, float v) { Put(bytes, &v, 4); }
void SetU32(std::vector<uint8_t>* bytes, uint32_t at, uint32_t v) { std::memcpy(bytes->data() + at, &v, 4); }

// The offset list at the start of a body: count, then zeroed entries.
void BeginList(std::vector<uint8_t>* out, uint32_t count) {
    PutU32(out, count);
    out->resize(out->size() + 4 * static_cast<size_t>(count), 0);
}
}  // namespace

// Each record is a fixed part filled in by offset, followed by points that are simply appended.
BodyPart PathChunk(const std::vector<Path>& paths) {
    using namespace FormLayout::PathRecord;
    BodyPart part;
    auto& out = part.bytes;
    const auto count = static_cast<uint32_t>(paths.size());
    BeginList(&out, count);
    for (uint32_t i = 0; i < count; ++i) {
        const Path& p = paths[i];
        // The slot of an absent path stays zero, which keeps the indices of the later ones.
        if (!p.present) continue;
        const auto record = static_cast<uint32_t>(out.size());
        part.local.emplace_back(4 + 4 * i, record);
        // Points is both the size of the fixed part and the place where the point list begins.
        // Nothing may be appended between this resize and the loop over the points.
        out.resize(out.size() + Points, 0);
        part.texts.emplace_back(record + Name, p.name);
        SetU32(&out, record + Kind, static_cast<uint32_t>(p.kind));
        SetU32(&out, record + Closed, p.closed ? 1 : 0);
        SetU32(&out, record + Precision, static_cast<uint32_t>(p.precision));
        SetU32(&out, record + PointCount, static_cast<uint32_t>(p.points.size()));
        // Twelve bytes a point, in this order. A path of two points is Points + 24 bytes long.
        for (const PathPointDesc& point : p.points) {
            PutF32(&out, point.x);
            PutF32(&out, point.y);
            PutF32(&out, point.speed);
        }
    }
    return part;
}

// A record is built in two layers: a table with one entry per moment, then the action lists that
// the entries refer to, appended behind the table as the loop goes.
BodyPart TimelineChunk(const std::vector<Timeline>& timelines) {
    using namespace FormLayout::TimelineRecord;
    namespace Objt = FormLayout::Objt;
    BodyPart part;
    auto& out = part.bytes;
    const auto count = static_cast<uint32_t>(timelines.size());
    BeginList(&out, count);
    for (uint32_t i = 0; i < count; ++i) {
        const Timeline& t = timelines[i];
        if (!t.present) continue;
        const auto record = static_cast<uint32_t>(out.size());
        part.local.emplace_back(4 + 4 * i, record);
        const auto moments = static_cast<uint32_t>(t.moments.size());
        // The whole moment table is reserved at once. The entries must be contiguous, and the
        // first action list already lands after them.
        out.resize(out.size() + Moments + MomentSize * static_cast<size_t>(moments), 0);
        part.texts.emplace_back(record + Name, t.name);
        SetU32(&out, record + MomentCount, moments);
        for (uint32_t m = 0; m < moments; ++m) {
            const TimelineMoment& moment = t.moments[m];
            const uint32_t entry = record + Moments + m * MomentSize;
            SetU32(&out, entry + MomentStep, static_cast<uint32_t>(moment.step));
            // The action list: a count and one action record offset.
            const auto list = static_cast<uint32_t>(out.size());
            // The entry's list field stays zero in the bytes; the pair says where the list begins.
            // A moment without an action still has a list, holding just a count of 0.
            part.local.emplace_back(entry + MomentActions, list);
            PutU32(&out, moment.hasAction ? 1 : 0);
            if (!moment.hasAction) continue;
            const auto actionAt = static_cast<uint32_t>(out.size());
            // Placeholder for the offset of the action record, which starts right behind it. For a
            // list at 200, the count is at 200, this word at 204 and the action at 208.
            PutU32(&out, 0);
            part.local.emplace_back(actionAt, actionAt + 4);
            out.resize(out.size() + Objt::ActionCodeIndex, 0);  // the action fields the runtime does not read
            // After the zeroed bytes this word falls exactly at ActionCodeIndex within the action
            // record, and it ends the record.
            PutU32(&out, static_cast<uint32_t>(moment.codeIndex));
        }
    }
    return part;
}

}  // namespace Pack
