// The SEQN chunk and the sequence records sprites embed: one record writer
// for both, laid out by the loader's own record offsets. A track's keyframe
// list starts at the next multiple of 4 from the file's start, so the
// writer knows where its body will land.
#include "Pack_Game.h"

#include "Sequence/Sequence_AnimCurveLayout.h"
#include "Sequence/Sequence_Layout.h"

#include <cstring>

namespace Pack {

namespace {

namespace L = FormLayout::SequenceRecord;

// Writes fields strictly in sequence, so the order of the calls is the format. It keeps no cursor
// of its own: the position is the current size of the part's bytes. The part is borrowed and must
// outlive the writer.
class RecordWriter {
public:
    RecordWriter(BodyPart* part, uint32_t base) : m_part(part), m_base(base) {}

    void U32(uint32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        m_part->bytes.insert(m_part->bytes.end(), p, p + 4);
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void F32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(bits);
    }
    // A text reference; an empty text writes 0.
    void Text(const std::string& text) {
        // The position must be taken before the zero word is appended, since the reference names
        // that word.
        if (!text.empty()) m_part->texts.emplace_back(Pos(), text);
        U32(0);
    }
    // Aligns the position in the file, not in the part. With a base of 10 and 4 bytes written, 14
    // is two past a multiple of 4, so two zeros are added. A wrong base would put the padding in
    // the wrong place.
    void Align4() {
        while ((m_base + Pos()) % 4 != 0) m_part->bytes.push_back(0);
    }
    uint32_t Pos() const { return static_cast<uint32_t>(m_part->bytes.size()); }

    // The channels are appended straight to the part. The writer stays in step because Pos reads
    // the part's size afresh.
    void EmbeddedCurve(const std::vector<AnimCurveChannel>& channels) {
        U32(0);  // not read
        U32(static_cast<uint32_t>(channels.size()));
        AppendCurveChannels(m_part, channels);
    }

    // Ends with the channel count, so the caller must follow it with exactly that many channels.
    void Header(const SeqKeyframe& key) {
        F32(key.frame);
        F32(key.length);
        U32(key.stretch ? 1 : 0);
        U32(key.disabled ? 1 : 0);
        U32(static_cast<uint32_t>(key.channels.size()));
    }

    // The layout depends on the track's type without its prefix. A type not named here takes the
    // last branch and writes a single index.
    void Channel(const std::string& type, const SeqChannel& c) {
        I32(c.channel);
        if (type == "StringTrack") {
            Text(c.text);
        } else if (type == "AudioTrack") {
            I32(c.index);
            I32(c.emitter);
            I32(c.playbackMode);
        } else if (type == "TextTrack") {
            Text(c.text);
            I32(c.wrap);
            I32(c.alignment);
            I32(c.font);
        } else if (type == "ColourTrack" || type == "RealTrack" || type == "AudioEffectTrack") {
            // Colour tracks store an integer and the other two a float; the rest of the layout is
            // shared. The flag and the curve index are written in both cases, while the curve
            // itself follows only when embedded.
            if (type == "ColourTrack")
                U32(c.colour);
            else
                F32(c.value);
            I32(c.embedded ? 1 : 0);
            I32(c.curveIndex);
            if (c.embedded) EmbeddedCurve(c.curve);
        } else {
            I32(c.index);
        }
    }

    // Children are written whole, keyframes included, before the parent's own keyframes. The
    // prefix goes into the type text alone; the choices below look at the bare type.
    void Track(const SeqTrack& track) {
        Text(track.prefix + track.type);
        Text(track.name);
        I32(track.subType);
        I32(track.traits);
        U32(track.creation ? 1 : 0);
        U32(static_cast<uint32_t>(track.modifiers.size()));
        // One count covers both kinds of resource. The two loops below must together write that
        // many, curves first.
        U32(static_cast<uint32_t>(track.curves.size() + track.otherResources.size()));
        U32(static_cast<uint32_t>(track.children.size()));
        for (const SeqModifier& m : track.modifiers) {
            I32(m.kind);
            // The target word exists just for kind 0, so modifiers differ in length.
            if (m.kind == 0) I32(m.target);
        }
        for (const AnimCurve& curve : track.curves) {
            Text(L::CurveResource);
            EmbeddedCurve(curve.channels);
        }
        for (const std::string& other : track.otherResources) Text(other);
        for (const SeqTrack& child : track.children) Track(child);
        // Tracks without keyframes end here, with neither padding nor a zero count.
        if (!HasKeyframes(track.type)) return;
        // The padding depends on how long everything before it came out, children included, so it
        // can be worked out only at this point.
        Align4();
        if (track.type == "RealTrack" || track.type == "ColourTrack" || track.type == "AudioEffectTrack")
            I32(track.interpolation);
        U32(static_cast<uint32_t>(track.keyframes.size()));
        for (const SeqKeyframe& key : track.keyframes) {
            Header(key);
            for (const SeqChannel& c : key.channels) Channel(track.type, c);
        }
    }

    // Messages and moments share the keyframe layout and differ in the channel: a list of texts
    // for messages, at most one function for moments.
    void EventKeyframes(const std::vector<SeqKeyframe>& keys, bool moments) {
        U32(static_cast<uint32_t>(keys.size()));
        for (const SeqKeyframe& key : keys) {
            Header(key);
            for (const SeqChannel& c : key.channels) {
                I32(c.channel);
                if (moments) {
                    // A functionCount of 0 or more is taken as given. A negative one is derived
                    // from the name: 1 if there is a function, 0 if not. With an explicit 0 no
                    // reference is written, even if a function is named.
                    const int32_t count = c.functionCount >= 0 ? c.functionCount : c.function.empty() ? 0 : 1;
                    I32(count);
                    if (count >= 1) Text(c.function);
                } else {
                    U32(static_cast<uint32_t>(c.messages.size()));
                    for (const std::string& m : c.messages) Text(m);
                }
            }
        }
    }

    // Messages come before the tracks and moments at the very end. Nothing in the record gives
    // offsets to these parts, so moving or adding a field shifts all that follows.
    void Record(const Sequence& s) {
        Text(s.name);
        I32(s.loopMode);
        F32(s.playbackSpeed);
        I32(s.playbackSpeedType);
        F32(s.length);
        I32(s.xOrigin);
        I32(s.yOrigin);
        F32(s.volume);
        EventKeyframes(s.messages, false);
        U32(static_cast<uint32_t>(s.tracks.size()));
        for (const SeqTrack& track : s.tracks) Track(track);
        U32(static_cast<uint32_t>(s.eventFunctions.size()));
        for (const auto& [kind, name] : s.eventFunctions) {
            I32(kind);
            Text(name);
        }
        EventKeyframes(s.moments, true);
    }

private:
    // Any type not listed counts as having keyframes, so a new container type has to be added
    // here.
    static bool HasKeyframes(const std::string& type) {
        return type != "ClipMaskTrack" && type != "ClipMask_Mask" && type != "ClipMask_Subject" && type != "GroupTrack";
    }

    BodyPart* m_part;
    uint32_t m_base;
};

// Gathers the texts that Track may refer to, so a text added there must be added here too. It can
// gather more than is written: a channel's text is taken for any track type, though Channel writes
// it for two of them.
void TrackTexts(const SeqTrack& track, std::vector<std::string>* texts) {
    const auto add = [&](const std::string& t) {
        if (!t.empty()) texts->push_back(t);
    };
    const auto curveTexts = [&](const std::vector<AnimCurveChannel>& channels) {
        for (const AnimCurveChannel& c : channels) add(c.name);
    };
    add(track.prefix + track.type);
    add(track.name);
    // Once per track is enough, as each curve refers to the same text.
    if (!track.curves.empty()) add(L::CurveResource);
    for (const AnimCurve& curve : track.curves) curveTexts(curve.channels);
    for (const std::string& other : track.otherResources) add(other);
    for (const SeqTrack& child : track.children) TrackTexts(child, texts);
    for (const SeqKeyframe& key : track.keyframes)
        for (const SeqChannel& c : key.channels) {
            add(c.text);
            if (c.embedded) curveTexts(c.curve);
        }
}

}  // namespace

// Appends without clearing the list or removing duplicates, and skips empty texts, as those get a
// zero word and no reference. The order is not that of the record: moments are visited before the
// tracks.
void SequenceTexts(const Sequence& sequence, std::vector<std::string>* texts) {
    if (!sequence.name.empty()) texts->push_back(sequence.name);
    // Both lists are searched for messages and for functions alike, whichever of the two the
    // writer takes from them.
    for (const std::vector<SeqKeyframe>* keys : {&sequence.messages, &sequence.moments})
        for (const SeqKeyframe& key : *keys)
            for (const SeqChannel& c : key.channels) {
                for (const std::string& m : c.messages)
                    if (!m.empty()) texts->push_back(m);
                if (!c.function.empty()) texts->push_back(c.function);
            }
    for (const SeqTrack& track : sequence.tracks) TrackTexts(track, texts);
    for (const auto& entry : sequence.eventFunctions)
        if (!entry.second.empty()) texts->push_back(entry.second);
}

// base is where this record will start in the file. Positions in the returned part count from the
// record's own start. The present flag is not looked at here.
BodyPart SequenceRecordPart(const Sequence& sequence, uint32_t base) {
    BodyPart part;
    RecordWriter(&part, base).Record(sequence);
    return part;
}

// base is the file position of the chunk's body, its version word, and not of a single record. One
// writer serves all the records, so their alignment follows from the running position.
BodyPart SequenceChunk(const std::vector<Sequence>& sequences, uint32_t base) {
    BodyPart part;
    RecordWriter w(&part, base);
    const auto count = static_cast<uint32_t>(sequences.size());
    w.U32(1);  // the version word
    w.U32(count);
    // The offset slots must be reserved before any record is written. Three sequences make the
    // first record start at 8 + 12 = 20.
    part.bytes.resize(part.bytes.size() + 4 * static_cast<size_t>(count), 0);
    for (uint32_t i = 0; i < count; ++i) {
        // The slot stays zero for an absent sequence, and the later ones keep their index.
        if (!sequences[i].present) continue;
        // Pos must be read before Record runs, as that moves it to the end of the record.
        part.local.emplace_back(L::Offsets + 4 * i, w.Pos());
        w.Record(sequences[i]);
    }
    return part;
}

}  // namespace Pack
