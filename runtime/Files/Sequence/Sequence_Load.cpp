// The readers of the SEQN chunk and of sequence records: every offset, text
// and count is checked against the data file before it is used; a record
// that does not fit, a track type of no row, a moment channel naming more
// than one function or tracks nested deeper than 64 fail the read with one
// message naming the sequence and the track.
//   ---- The bounded cursor
//   ---- Keyframe lists
//   ---- Track records
//   ---- Sequence records and the chunk
#include "Sequence/Sequence_Class.h"

#include "Code/Code_Function.h"
#include "Instance/Instance_GC.h"
#include "Base/GameFile.h"
#include "Base/Runner_FormView.h"
#include "Sequence/Sequence_AnimCurve.h"
#include "Sequence/Sequence_AnimCurveLayout.h"
#include "Sequence/Sequence_Layout.h"
#include "Sequence/Sequence_Track.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace L = FormLayout::SequenceRecord;
namespace Acrv = FormLayout::AnimCurveRecord;
using FormView::CountFits;
using FormView::Fits;

// ---------------------------------------------------------------------------
// The bounded cursor

class Reader {
public:
    // The start position is taken as given; the first Need call decides whether it lies in the
    // file.
    Reader(uint64_t pos, const char* what) : m_pos(pos), m_what(what) {}

    // An absolute offset in 64 bits, so adding a 32-bit size or a count times a record size
    // doesn't wrap round.
    uint64_t m_pos;
    std::string m_what;   // the sequence
    std::string m_track;  // the track being read, "" outside tracks

    // Gives 0 when the cursor is past the end, where the unsigned subtraction would wrap to a huge
    // number and let any count pass.
    uint64_t Left() const { return m_pos <= g_GameFileSize ? g_GameFileSize - m_pos : 0; }
    // Does no check of its own, so Need must come first. The pointer is writable because
    // ReadKeyHeader changes the file image in place.
    uint8_t* At() const { return g_pGameFileBase + m_pos; }

    // Returns false in every case, so a caller can report and fail in one statement. The format
    // attribute counts the hidden this pointer as argument 1, which makes the format number 2.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Longer details are cut at 255 characters; the sequence and track names are added outside
        // this buffer.
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        GameFile_Error("Damaged game file: %s%s%s: %s", m_what.c_str(), m_track.empty() ? "" : ", ",
                       m_track.c_str(), text);
        return false;
    }
    // Checks room without moving the cursor. One call may cover several reads, as long as they
    // take no more bytes in total than were asked for.
    bool Need(uint64_t bytes, const char* field) {
        return Fits(m_pos, bytes, g_GameFileSize) || Fail("%s lies outside the file", field);
    }
    // Reads one word; the caller checked the room with Need.
    uint32_t U32() {
        const uint32_t v = FormView::U32(At());
        m_pos += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const float v = FormView::F32(At());
        m_pos += 4;
        return v;
    }
    // A text of the file (null for offset 0); false on damage.
    bool Text(uint32_t offset, const char** out, const char* field) {
        *out = nullptr;
        if (offset == 0) return true;
        // Builds the same place description that Fail prints, because GameFile_Text gets only this
        // label to name the damaged spot.
        const std::string what = m_what + (m_track.empty() ? "" : ", " + m_track) + ": " + field;
        bool ok = true;
        *out = GameFile_Text(offset, what.c_str(), &ok);
        return ok;
    }
    // Rounds the absolute position up to a multiple of 4: 41 becomes 44, and 44 stays. Landing
    // exactly on the end of the file is allowed; the next Need then fails if anything is still to
    // be read.
    bool Align4(const char* field) {
        const uint64_t aligned = (m_pos + 3) & ~uint64_t{3};
        if (aligned > g_GameFileSize) return Fail("%s lies outside the file", field);
        m_pos = aligned;
        return true;
    }
    // Checks an embedded curve record at the cursor without reading it.
    bool CurveFits() {
        // Walks on a copy of the position, so the cursor is still at the start of the record when
        // ReadCurve hands it over.
        uint64_t at = m_pos;
        if (!Fits(at, Acrv::EmbeddedSize, g_GameFileSize)) return Fail("an embedded curve lies outside the file");
        const uint32_t channels = FormView::U32(g_pGameFileBase + at + Acrv::EmbeddedChannelCount);
        at += Acrv::EmbeddedSize;
        // Bounds the loop before it starts. The subtraction can't wrap, because the check above
        // showed that the fixed part fits.
        if (!CountFits(channels, Acrv::ChannelSize, g_GameFileSize - at))
            return Fail("an embedded curve lists %u channels, more than the file holds", channels);
        for (uint32_t c = 0; c < channels; ++c) {
            // Checked again for each channel, since the points of earlier channels have used up
            // room that the count check above did not take into account.
            if (!Fits(at, Acrv::ChannelSize, g_GameFileSize)) return Fail("an embedded curve channel lies outside the file");
            const uint32_t points = FormView::U32(g_pGameFileBase + at + Acrv::ChannelPointCount);
            const uint32_t name = FormView::U32(g_pGameFileBase + at + Acrv::ChannelName);
            // A name must start inside the file and also end there, so a zero byte is searched for
            // between its start and the end of the file.
            if (name != 0 && (name >= g_GameFileSize || !std::memchr(g_pGameFileBase + name, 0, g_GameFileSize - name)))
                return Fail("an embedded curve channel's name lies outside the file");
            at += Acrv::ChannelSize;
            if (!CountFits(points, Acrv::PointSize, g_GameFileSize - at))
                return Fail("an embedded curve channel lists %u points, more than the file holds", points);
            // The product is formed in 64 bits, because a 32-bit one could wrap and put the next
            // channel at a wrong place.
            at += uint64_t{points} * Acrv::PointSize;
        }
        return true;
    }
    // Has CurveFits walk the whole record before AnimCurve_ReadRecord parses it. The cursor moves
    // past the record only on success. Curves owned by tracks go into the curve table, those
    // embedded in keyframes do not.
    AnimationCurve* ReadCurve(bool addToTable) {
        if (!CurveFits()) return nullptr;
        const uint8_t* cursor = At();
        AnimationCurve* curve = AnimCurve_ReadRecord(&cursor, g_pGameFileBase + g_GameFileSize, addToTable);
        if (curve) m_pos = static_cast<uint64_t>(cursor - g_pGameFileBase);
        return curve;
    }
};

// ---------------------------------------------------------------------------
// Keyframe lists

// The bytes of one channel record before any embedded curve.
uint32_t ChannelRecordSize(int32_t type) {
    // These sizes must equal the words that ReadChannel takes for the type, since it checks the
    // room just once. Text is 20: channel, text offset, wrap, alignment and font. The default of 8
    // is the channel and one word.
    switch (type) {
    case SEQ_TRACK_AUDIO: return 16;
    case SEQ_TRACK_TEXT: return 20;
    case SEQ_TRACK_COLOUR:
    case SEQ_TRACK_REAL:
    case SEQ_TRACK_AUDIOEFFECT: return 16;
    default: return 8;
    }
}

// One channel record into a new data object; null on damage.
SequenceKeyframeData* ReadChannel(Reader& r, int32_t type) {
    // This single check covers all the fixed words read below, none of which is checked again.
    if (!r.Need(ChannelRecordSize(type), "a keyframe channel")) return nullptr;
    SequenceKeyframeData* data = SequenceKeyframeData_Create(type);
    data->m_channel = r.I32();
    switch (type) {
    case SEQ_TRACK_GRAPHIC: static_cast<SequenceGraphicKeyframeData*>(data)->m_spriteIndex = r.I32(); break;
    case SEQ_TRACK_INSTANCE: static_cast<SequenceInstanceKeyframeData*>(data)->m_objectIndex = r.I32(); break;
    case SEQ_TRACK_PARTICLE:
        static_cast<SequenceParticleKeyframeData*>(data)->m_particleSystemIndex = r.I32();
        break;
    // Stored as it stands, because the sequence it names may come later in the chunk and not exist
    // yet.
    case SEQ_TRACK_SEQUENCE: static_cast<SequenceSequenceKeyframeData*>(data)->m_sequenceIndex = r.I32(); break;
    case SEQ_TRACK_SPRITEFRAMES: static_cast<SequenceSpriteFramesKeyframeData*>(data)->m_imageIndex = r.I32(); break;
    // Only the low byte decides, so a word of 256 reads as false.
    case SEQ_TRACK_BOOL: static_cast<SequenceBoolKeyframeData*>(data)->m_value = (r.U32() & 0xFFu) != 0; break;
    case SEQ_TRACK_STRING: {
        const char* text;
        if (!r.Text(r.U32(), &text, "a string keyframe")) return nullptr;
        static_cast<SequenceStringKeyframeData*>(data)->m_value = text ? text : "";
        break;
    }
    case SEQ_TRACK_AUDIO: {
        auto* audio = static_cast<SequenceAudioKeyframeData*>(data);
        audio->m_soundIndex = r.I32();
        audio->m_emitterIndex = r.I32();
        audio->m_playbackMode = r.I32();
        break;
    }
    case SEQ_TRACK_TEXT: {
        auto* text = static_cast<SequenceTextKeyframeData*>(data);
        const char* value;
        if (!r.Text(r.U32(), &value, "a text keyframe")) return nullptr;
        text->m_text = value ? value : "";
        // Wrapping is on for exactly 1; any other word, including other non-zero ones, turns it
        // off.
        text->m_wrap = r.I32() == 1;
        // The packed word with horizontal alignment in the low byte and vertical alignment above
        // it.
        text->m_alignment = r.I32();
        text->m_fontIndex = r.I32();
        break;
    }
    default: {
        // Colour, real and audio effect: a value, the embedded-curve flag,
        // the curve index, then the embedded curve when flagged.
        auto* curved = static_cast<SequenceCurveKeyframeData*>(data);
        if (type == SEQ_TRACK_COLOUR)
            static_cast<SequenceColourKeyframeData*>(data)->m_colour = r.U32();
        else if (type == SEQ_TRACK_REAL)
            static_cast<SequenceRealKeyframeData*>(data)->m_value = r.F32();
        else
            static_cast<SequenceAudioEffectKeyframeData*>(data)->m_value = r.F32();
        curved->m_embedded = r.I32() != 0;
        curved->m_curveIndex = r.I32();
        // The embedded curve follows right after the 16 fixed bytes and is not part of
        // ChannelRecordSize, so ReadCurve checks its room separately.
        if (curved->m_embedded) {
            AnimationCurve* curve = r.ReadCurve(false);
            if (!curve) return nullptr;
            curved->SetEmbeddedCurve(curve);
        }
        break;
    }
    }
    return data;
}

// A keyframe header at the cursor; message and moment keyframes are
// rewritten in place first (a key just short of the length is snapped to
// it, and every such keyframe has length 0).
bool ReadKeyHeader(Reader& r, bool rewrite, float sequenceLength, float* frame, float* length, bool* stretch,
                   bool* disabled, uint32_t* channels) {
    if (!r.Need(L::KeyHeadSize, "a keyframe")) return false;
    // Taken before the reads below move the cursor. The rewriting has to happen first, so that
    // those reads return the changed values.
    uint8_t* head = r.At();
    if (rewrite) {
        const float key = FormView::F32(head + L::KeyFrame);
        // With a length of 60, a key at 59.9999 becomes 60, while keys at 59.5 or at 60 itself
        // stay. Reading the same record a second time changes nothing more.
        if (key > sequenceLength - 0.0002f && key < sequenceLength) std::memcpy(head + L::KeyFrame, &sequenceLength, 4);
        const float zero = 0.0f;
        std::memcpy(head + L::KeyLength, &zero, 4);
    }
    *frame = r.F32();
    *length = r.F32();
    *stretch = r.U32() != 0;
    *disabled = r.U32() != 0;
    *channels = r.U32();
    return true;
}

// Reads a count and then that many keyframes into the store, each with its channels in a map of
// its own. Keyframes stored before a failure stay in the store; the caller gives up the whole
// read.
bool ReadKeyframes(Reader& r, int32_t type, SequenceKeyframeStore* store) {
    if (!r.Need(4, "a keyframe count")) return false;
    const uint32_t count = r.U32();
    // A keyframe takes at least its 20-byte header, so with 100 bytes left a count above 5 is
    // refused before the loop starts.
    if (!CountFits(count, L::KeyHeadSize, r.Left())) return r.Fail("%u keyframes do not fit in the file", count);
    for (uint32_t k = 0; k < count; ++k) {
        float frame, length;
        bool stretch, disabled;
        uint32_t channels;
        if (!ReadKeyHeader(r, false, 0.0f, &frame, &length, &stretch, &disabled, &channels)) return false;
        // The same bound for channels, using the fixed record size of this type: with 40 bytes
        // left, a sprite track can list at most 5.
        if (!CountFits(channels, ChannelRecordSize(type), r.Left()))
            return r.Fail("keyframe %u lists %u channels, more than the file holds", k, channels);
        KeyframeChannelMap map(1);
        for (uint32_t c = 0; c < channels; ++c) {
            SequenceKeyframeData* data = ReadChannel(r, type);
            if (!data) return false;
            map.Insert(data->m_channel, data);
        }
        // A keyframe at a frame the store holds already is dropped.
        store->AddKeyframe(stretch, disabled, std::move(map), frame, length);
    }
    return true;
}

// Message keyframes (each channel a list of texts) or moment keyframes (each
// channel at most one function name).
bool ReadEventKeyframes(Reader& r, CSequence* sequence, bool moments) {
    // Each channel here is a number, a count and then that many text offsets, so ReadChannel,
    // which expects a fixed size, can't be used.
    if (!r.Need(4, moments ? "the moment keyframe count" : "the message keyframe count")) return false;
    const uint32_t count = r.U32();
    if (!CountFits(count, L::KeyHeadSize, r.Left())) return r.Fail("%u keyframes do not fit in the file", count);
    SequenceKeyframeStore* store = moments ? sequence->m_momentKeyframes : sequence->m_messageEventKeyframes;
    for (uint32_t k = 0; k < count; ++k) {
        float frame, length;
        bool stretch, disabled;
        uint32_t channels;
        // The header is rewritten against m_length, so the sequence's length must have been read
        // before this function is called.
        if (!ReadKeyHeader(r, true, sequence->m_length, &frame, &length, &stretch, &disabled, &channels))
            return false;
        if (!CountFits(channels, 8, r.Left()))
            return r.Fail("keyframe %u lists %u channels, more than the file holds", k, channels);
        KeyframeChannelMap map(1);
        for (uint32_t c = 0; c < channels; ++c) {
            // Repeated for each channel, because the texts of earlier channels have taken room
            // that the check on the count could not foresee.
            if (!r.Need(8, "a keyframe channel")) return false;
            const int32_t channel = r.I32();
            const uint32_t texts = r.U32();
            if (moments) {
                // A moment channel calls one function at most, so a higher count is treated as
                // damage and not cut down to one.
                if (texts > 1) return r.Fail("moment keyframe %u names %u functions in one channel", k, texts);
                auto* data = new SequenceMomentKeyframeData();
                data->m_channel = channel;
                if (texts == 1) {
                    const char* name;
                    if (!r.Need(4, "a moment function name") || !r.Text(r.U32(), &name, "a moment function name"))
                        return false;
                    // An offset of 0 gives no name, and the flag records that apart from the empty
                    // string put in the name field.
                    data->m_hasFunctionName = name != nullptr;
                    data->m_functionName = name ? name : "";
                }
                map.Insert(channel, data);
                continue;
            }
            // Covers every offset read in the loop below, which makes no further check of its own.
            if (!CountFits(texts, 4, r.Left())) return r.Fail("a message channel lists %u texts", texts);
            auto* data = new SequenceMessageEventKeyframeData();
            data->m_channel = channel;
            for (uint32_t t = 0; t < texts; ++t) {
                const char* text;
                if (!r.Text(r.U32(), &text, "a message")) return false;
                data->m_events.emplace_back(text ? text : "");
                // Keeps the two lists equal in length. An absent text is held as an empty string
                // with a false flag, so it differs from a text that is really empty.
                data->m_eventPresent.push_back(text != nullptr);
            }
            map.Insert(channel, data);
        }
        store->AddKeyframe(stretch, disabled, std::move(map), frame, length);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Track records

bool HasKeyframeList(int32_t type) {
    // These types have no list in their record. Reading one for them would take the following
    // record's words for a keyframe count.
    return type != SEQ_TRACK_CLIPMASK && type != SEQ_TRACK_CLIPMASK_MASK && type != SEQ_TRACK_CLIPMASK_SUBJECT &&
           type != SEQ_TRACK_GROUP;
}

// Reads one track and, by calling itself, all its children, in the order the record holds them:
// head, modifiers, owned resources, children, keyframes. A child is attached only once it has been
// read completely. Null means that a message has been printed already.
SequenceTrack* ReadTrack(Reader& r, int32_t depth, int32_t index) {
    // A track is named by its index among its siblings, its name and, for a
    // child, its depth.
    const std::string outer = r.m_track;
    // Sets the label used in error messages. For index 2, depth 1 and the name arm it gives: child
    // track 2 "arm" at depth 1.
    const auto describe = [&](const char* name) {
        r.m_track = (depth == 0 ? "track " : "child track ") + std::to_string(index) +
                    (name ? " \"" + std::string(name) + "\"" : "") +
                    (depth == 0 ? "" : " at depth " + std::to_string(depth));
    };
    // Called without a name at first, so that damage in the head can already be reported for the
    // right track.
    describe(nullptr);
    // Top-level tracks have depth 0, so depth 64 still passes and 65 fails. This limits how far
    // the recursion can use up the stack.
    if (depth > L::MaxTrackDepth) {
        r.Fail("child tracks nest deeper than %d", L::MaxTrackDepth);
        return nullptr;
    }
    if (!r.Need(L::TrackHeadSize, "the track record")) return nullptr;
    // The eight words of the head are read in file order, and the two names are followed only
    // afterwards, since they lie elsewhere in the file.
    const uint32_t typeOffset = r.U32();
    const uint32_t nameOffset = r.U32();
    const int32_t subType = r.I32();
    const int32_t traits = r.I32();
    const bool creation = r.U32() != 0;
    const uint32_t modifiers = r.U32();
    const uint32_t resources = r.U32();
    const uint32_t children = r.U32();
    const char* typeName;
    const char* name;
    if (!r.Text(typeOffset, &typeName, "the track type") || !r.Text(nameOffset, &name, "the track name"))
        return nullptr;
    describe(name);
    // The length test keeps the step over the two prefix characters inside the text. A missing or
    // too short name gives type 0, which fails below.
    const int32_t type = typeName && std::strlen(typeName) >= L::TypeNamePrefix
                             ? SequenceTrack_TypeOfName(typeName + L::TypeNamePrefix)
                             : 0;
    if (type == 0) {
        r.Fail("the track type \"%s\" names no track type", typeName ? typeName : "");
        return nullptr;
    }
    SequenceTrack* track = SequenceTrack_Create(type);
    if (name) {
        track->m_name = name;
        // Tells a track without a name from one whose name is empty.
        track->m_named = true;
    }
    track->m_subType = subType;
    track->m_traits = traits;
    track->m_isCreationTrack = creation;
    if (!CountFits(modifiers, 4, r.Left())) {
        r.Fail("%u modifiers do not fit in the file", modifiers);
        return nullptr;
    }
    for (uint32_t m = 0; m < modifiers; ++m) {
        if (!r.Need(4, "a modifier")) return nullptr;
        const int32_t kind = r.I32();
        // Only a link has a second word, its target, which the count check did not include. Hidden
        // and disabled store -1 instead, and other kinds use up their one word without adding a
        // modifier.
        if (kind == SEQ_MODIFIER_LINK) {
            if (!r.Need(4, "a link target")) return nullptr;
            track->AddModifier(kind, r.I32());
        } else if (kind == SEQ_MODIFIER_HIDDEN || kind == SEQ_MODIFIER_DISABLED) {
            track->AddModifier(kind, -1);
        }
    }
    if (!CountFits(resources, 4, r.Left())) {
        r.Fail("%u owned resources do not fit in the file", resources);
        return nullptr;
    }
    for (uint32_t o = 0; o < resources; ++o) {
        const char* resource;
        if (!r.Need(4, "an owned resource") || !r.Text(r.U32(), &resource, "an owned resource")) return nullptr;
        // Resources under any other type name are passed over, with only their name word consumed.
        if (!resource || std::strcmp(resource, L::CurveResource) != 0) continue;
        // These curves go into the curve table, which is why a failed read has to release them
        // again through ReleaseOwnedCurves.
        AnimationCurve* curve = r.ReadCurve(true);
        if (!curve) return nullptr;
        track->AddOwnedCurve(curve);
    }
    // Each child needs at least a full head of 32 bytes, which bounds the count before the
    // recursion starts.
    if (!CountFits(children, L::TrackHeadSize, r.Left())) {
        r.Fail("%u child tracks do not fit in the file", children);
        return nullptr;
    }
    for (uint32_t c = 0; c < children; ++c) {
        SequenceTrack* child = ReadTrack(r, depth + 1, static_cast<int32_t>(c));
        if (!child) return nullptr;
        track->AddChild(child);
    }
    if (HasKeyframeList(type)) {
        // Modifiers, resources and children can leave the cursor at any position, so the list's
        // start is found by rounding up.
        if (!r.Align4("the keyframe list")) return nullptr;
        if (type == SEQ_TRACK_REAL || type == SEQ_TRACK_COLOUR || type == SEQ_TRACK_AUDIOEFFECT) {
            // Only these three types have an interpolation word ahead of the keyframe count.
            if (!r.Need(4, "the interpolation")) return nullptr;
            static_cast<SequenceParamTrack*>(track)->m_interpolation = r.I32();
        }
        // A linked track's keyframes go to the end of its chain when that
        // track is there already and keeps keyframes of the same type.
        SequenceTrack* end = track->LinkChainEnd();
        // The types must agree because ReadKeyframes makes data objects for this track's type, and
        // a store of another type would then hold data of the wrong class.
        SequenceKeyframeStore* store =
            end->m_store && end->m_store->m_type == track->m_store->m_type ? end->m_store : track->m_store;
        if (!ReadKeyframes(r, type, store)) return nullptr;
    }
    // After a child returns, messages must name the parent again. A failed read leaves the label
    // alone, as its message is out already.
    r.m_track = outer;
    return track;
}

// Releases the curves a failed read put in the curve table.
void ReleaseOwnedCurves(SequenceTrack* track) {
    // Siblings are walked in a loop and only children by recursion, so a long row of tracks
    // doesn't deepen the stack. A null track ends it at once.
    for (; track; track = track->m_next) {
        for (AnimationCurve* curve : track->m_ownedCurves) AnimCurveManager::FreeCurve(curve);
        ReleaseOwnedCurves(track->m_childHead);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Sequence records and the chunk

bool Sequence_ReadRecord(CSequence* sequence, uint32_t offset, const char* what) {
    // Reads the record from front to back with one cursor: head, message keyframes, tracks, event
    // functions, moment keyframes. Each part starts where the one before it ended, so after a
    // failure nothing further is read. A null sequence returns false without a message.
    if (!sequence) return false;
    Reader r(offset, what);
    // Covers the eight words read here, 32 bytes, plus the message keyframe count that ends the
    // 36-byte head.
    if (!r.Need(L::HeadSize, "the record")) return false;
    const char* name;
    if (!r.Text(r.U32(), &name, "the name")) return false;
    if (name) {
        sequence->m_name = name;
        sequence->m_named = true;
        // From here on, every message shows the sequence's name beside the label given by the
        // caller.
        r.m_what += " \"" + sequence->m_name + "\"";
    }
    sequence->m_loopmode = r.I32();
    sequence->m_playbackSpeed = r.F32();
    sequence->m_playbackSpeedType = r.I32();
    // Has to be set before either call of ReadEventKeyframes, which snaps late keys to this
    // length.
    sequence->m_length = r.F32();
    // The file holds the origin as whole numbers, while the sequence keeps it as floats.
    sequence->m_xorigin = static_cast<float>(r.I32());
    sequence->m_yorigin = static_cast<float>(r.I32());
    sequence->m_volume = r.F32();
    bool ok = ReadEventKeyframes(r, sequence, false);
    if (ok && (ok = r.Need(4, "the track count"))) {
        const uint32_t tracks = r.U32();
        if (!CountFits(tracks, L::TrackHeadSize, r.Left())) ok = r.Fail("%u tracks do not fit in the file", tracks);
        // The loop stops at the first track that fails; tracks read before it stay attached to the
        // sequence, which lets the clean-up below find their curves.
        for (uint32_t t = 0; ok && t < tracks; ++t) {
            SequenceTrack* track = ReadTrack(r, 0, static_cast<int32_t>(t));
            if (track)
                sequence->AddTrack(track);
            else
                ok = false;
        }
    }
    if (ok && (ok = r.Need(4, "the event function count"))) {
        const uint32_t entries = r.U32();
        if (!CountFits(entries, L::EventEntrySize, r.Left()))
            ok = r.Fail("%u event functions do not fit in the file", entries);
        for (uint32_t e = 0; ok && e < entries; ++e) {
            const int32_t kind = r.I32();
            const char* function;
            if (!(ok = r.Text(r.U32(), &function, "an event function"))) break;
            // An entry without a function name is skipped, but both its words have been consumed,
            // so the cursor stands at the next entry.
            if (!function || !*function) continue;
            // Counts every entry that names a function, even if the name is not found or the kind
            // is -1 and no handler is stored.
            ++sequence->m_namedEventCount;
            int id = -1;
            // The name is resolved to an id once, at load time. A name that is not found is not an
            // error; the event just gets no function.
            if (kind != -1 && FindFunctionId(function, &id) && id >= 0) sequence->m_eventFunctions.Insert(kind, id);
        }
    }
    ok = ok && ReadEventKeyframes(r, sequence, true);
    // Frees the curves of the tracks attached so far, which would otherwise stay in the curve
    // table after the sequence is given up.
    if (!ok) ReleaseOwnedCurves(sequence->m_trackHead);
    return ok;
}

bool Sequence_Load(uint8_t* body, uint32_t size, uint8_t* fileBase) {
    using FormView::U32;
    // The size test comes first because the right side reads the count word and subtracts 8 from
    // the size, which would wrap for a smaller chunk. A chunk of 20 bytes has room for three
    // offsets.
    if (size < L::Offsets || !CountFits(U32(body + L::Count), 4, size - L::Offsets)) {
        GameFile_Error("Damaged game file: the sequence count does not fit in its chunk (%u bytes)", size);
        return false;
    }
    (void)fileBase;
    const uint32_t count = U32(body + L::Count);
    // Every record is read into sequences outside the table; the table takes
    // them only when all were read.
    std::vector<CSequence*> staged(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        auto* sequence = new CSequence();
        // No table refers to the sequence yet, so it is held as a root to keep a collection during
        // the read from freeing it.
        GC_AddRoot(sequence);
        staged[i] = sequence;
        const uint32_t offset = U32(body + L::Offsets + 4 * i);
        // The new sequence stays in the list with its defaults, so later sequences keep their
        // index.
        if (offset == 0) continue;
        const std::string what = "sequence " + std::to_string(i);
        if (!Sequence_ReadRecord(sequence, offset, what.c_str())) {
            // Slots after the failed one are still null and are skipped. The table has not been
            // touched, so the sequences loaded before remain in use.
            for (CSequence* s : staged)
                if (s) GC_RemoveRoot(s);
            return false;
        }
    }
    // Runs only after every record was read, as nothing below this point can report a failure.
    SequenceAssets::FreeAll();
    for (uint32_t i = 0; i < count; ++i) {
        GC_RemoveRoot(staged[i]);
        // The position in the chunk becomes the sequence's index, the number by which nested
        // sequence keyframes refer to it.
        SequenceAssets::PlaceLoaded(staged[i], static_cast<int32_t>(i), count);
    }
    return true;
}
