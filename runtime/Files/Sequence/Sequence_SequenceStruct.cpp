// The script properties of sequences and tracks: names, playback settings,
// the track lists and their keyframe lists, visibility and enabling, links,
// clip-mask parts and interpolation. A track joins a list only after leaving
// the one it was in, and never the list of itself or one of its ancestors,
// so that every list stays acyclic.
//   ---- Track lists
//   ---- Sequences
//   ---- Tracks
//   ---- The classes
#include "Base/Debug_Console.h"
#include "Sequence/Sequence_Class.h"
#include "Sequence/Sequence_Main.h"
#include "Sequence/Sequence_Property.h"
#include "Sequence/Sequence_Track.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

using namespace seqprop;

// ---------------------------------------------------------------------------
// Track lists

struct List {
    // Both members point at the owner's own head and tail fields, so a write through a List
    // changes the owner directly, and a copied List still sees later changes. The owner must
    // outlive it.
    SequenceTrack** head;
    SequenceTrack** tail;
};

// The two overloads let the code below treat a track's children and a sequence's top-level tracks
// alike.
List ListOf(SequenceTrack* owner) { return {&owner->m_childHead, &owner->m_childTail}; }
List ListOf(CSequence* owner) { return {&owner->m_trackHead, &owner->m_trackTail}; }

bool Contains(const List& list, const SequenceTrack* track) {
    for (SequenceTrack* t = *list.head; t; t = t->m_next)
        if (t == track) return true;
    return false;
}

// Takes the track out of the list holding it (its parent's, or the top-level
// list of a sequence) and clears its links.
void Unlink(SequenceTrack* track) {
    // The null pair stands for "in no list". If the search below finds nothing, the splice is
    // skipped and only the track's own links are cleared.
    List list{nullptr, nullptr};
    if (track->m_parent) {
        list = ListOf(track->m_parent);
    } else {
        // A top-level track has no parent and holds no pointer to its sequence here, so the
        // top-level list of each known sequence is searched until one contains it.
        std::vector<int32_t> indices;
        SequenceAssets::ListSequences(&indices);
        for (int32_t index : indices) {
            CSequence* sequence = SequenceManager_GetSequence(index);
            if (sequence && Contains(ListOf(sequence), track)) {
                list = ListOf(sequence);
                break;
            }
        }
    }
    // Membership is checked for the parent's list too. Splicing a track out of a list that doesn't
    // hold it could overwrite that list's head or tail with unrelated links.
    if (list.head && Contains(list, track)) {
        // A missing neighbour means the track is at that end, so the list's end moves instead.
        // Taking A out of A, B, C makes B the head and clears B's m_prev; taking out the only
        // track leaves head and tail null.
        if (track->m_prev) track->m_prev->m_next = track->m_next;
        else *list.head = track->m_next;
        if (track->m_next) track->m_next->m_prev = track->m_prev;
        else *list.tail = track->m_prev;
    }
    // Cleared last, because the splice above still reads these links.
    track->m_prev = track->m_next = nullptr;
    track->m_parent = nullptr;
}

// Joins the track at the head, so the head is the newest member and the tail the oldest: pushing
// A, B, C into an empty list leaves C, B, A. The track must already be out of its former list,
// since its links are overwritten without being read. The holder is separate from the parent
// because a sequence's tracks have a null parent but still need an owner for the write barrier.
void PushNewest(const List& list, SequenceTrack* track, SequenceTrack* parent, CObjectBase* holder) {
    track->m_parent = parent;
    track->m_prev = nullptr;
    track->m_next = *list.head;
    if (*list.head) (*list.head)->m_prev = track;
    *list.head = track;
    // The tail is null only when the list was empty; otherwise the oldest track stays the tail.
    if (!*list.tail) *list.tail = track;
    // Reports the new reference from holder to track to the garbage collector, as is done wherever
    // this code stores a track in an owner.
    GC_WriteBarrier(holder, track);
}

// True when the track is the owner or one of the owner's ancestors.
bool IsOwnerOrAncestor(const SequenceTrack* track, const SequenceTrack* owner) {
    // The walk starts at the owner itself, so making a track its own child is caught as well. It
    // ends only because parent chains hold no loops, which is the rule this check keeps up.
    for (const SequenceTrack* t = owner; t; t = t->m_parent)
        if (t == track) return true;
    return false;
}

// Copies the list from head to tail, so a caller can clear or change the links while going through
// the result.
std::vector<SequenceTrack*> Tracks(const List& list) {
    std::vector<SequenceTrack*> out;
    for (SequenceTrack* t = *list.head; t; t = t->m_next) out.push_back(t);
    return out;
}

// The checked tracks of an array value, each once at its last place; false
// (after raising the error) when an element is no track or would loop.
bool ReadTrackArray(const RValue* value, const SequenceTrack* owner, std::vector<SequenceTrack*>* out) {
    // The caller has already checked that the value is an array with a non-null pArray.
    const RValueArray* array = value->pArray;
    // An empty array may have no cell storage and is accepted, which empties the list. A positive
    // length without storage is refused before any cell is read.
    if (array->m_length > 0 && !array->m_pArray) {
        RuntimeError_Printf("Invalid array passed to tracks property");
        return false;
    }
    std::vector<SequenceTrack*> tracks;
    for (int32_t i = 0; i < array->m_length; ++i) {
        CObjectBase* object = ObjectOfKind(&array->m_pArray[i], OBJECT_KIND_TRACK);
        if (!object) {
            RuntimeError_Printf("Entry %d in array passed to tracks property is not a track", i);
            return false;
        }
        auto* track = static_cast<SequenceTrack*>(object);
        // The owner is null for a sequence's list. Its tracks get no parent, so no loop can arise
        // and the test is skipped.
        if (owner && IsOwnerOrAncestor(track, owner)) {
            RuntimeError_Printf("Entry %d in array passed to tracks property is the track itself or one of its parents",
                                i);
            return false;
        }
        tracks.push_back(track);
    }
    // A track is kept only if it doesn't occur again further on: A, B, A gives B, A. Pushing the
    // same track twice would link it to itself or into a ring. Nothing reaches out until each
    // entry has passed, so a failure leaves it untouched.
    for (size_t i = 0; i < tracks.size(); ++i)
        if (std::find(tracks.begin() + static_cast<std::ptrdiff_t>(i) + 1, tracks.end(), tracks[i]) == tracks.end())
            out->push_back(tracks[i]);
    return true;
}

// Replaces a list: the old members leave it, the new ones leave theirs and
// join (a track's children read back in array order, a sequence's in
// reverse, as the reader leaves them).
void ReplaceTracks(const RValue* value, int64_t index, const List& list, SequenceTrack* owner, CObjectBase* holder) {
    if (!Whole(index)) {
        RuntimeError_Printf("Can't currently set an individual element of the tracks property");
        return;
    }
    // A value that is not an array is ignored without an error, and the list stays as it was.
    if (KindOf(*value) != KIND_ARRAY || !value->pArray) return;
    std::vector<SequenceTrack*> tracks;
    // The whole array is checked before any link changes, so a bad entry can't leave the list half
    // replaced.
    if (!ReadTrackArray(value, owner, &tracks)) return;
    // Goes through a copy, because the loop clears the m_next links that a direct walk would
    // follow.
    for (SequenceTrack* old : Tracks(list)) {
        old->m_prev = old->m_next = nullptr;
        if (old->m_parent == owner) old->m_parent = nullptr;
    }
    *list.head = *list.tail = nullptr;
    // Each new track leaves its former list before the first one is pushed. A track that was also
    // an old member is by now in no list, so Unlink merely clears its links again.
    for (SequenceTrack* track : tracks) Unlink(track);
    if (owner) {
        // Pushing puts each track in front, so going backwards restores the array order: for A, B,
        // C the pushes are C, B, A and the list reads A, B, C.
        for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) PushNewest(list, *it, owner, holder);
    } else {
        // Pushed in array order, so A, B, C ends up as C, B, A with A as the tail.
        for (SequenceTrack* track : tracks) PushNewest(list, track, nullptr, holder);
    }
}

// A keyframe list replaced by an array of keyframes; the store's stamp moves
// so that the next evaluation reads the new list.
void ReplaceKeyframes(const RValue* value, int64_t index, SequenceKeyframeStore* store, const char* corrupted) {
    if (!Whole(index)) {
        RuntimeError_Printf("Can't currently set an individual element of the keyframes property");
        return;
    }
    // A missing store is a runtime error carrying the caller's text, which is passed as an
    // argument and so is never read as a format string.
    if (!store) {
        RuntimeError_Printf("%s", corrupted);
        return;
    }
    if (KindOf(*value) != KIND_ARRAY || !value->pArray) return;
    const RValueArray* array = value->pArray;
    std::vector<SequenceKeyframe*> keys;
    for (int32_t i = 0; i < array->m_length; ++i) {
        // A positive length without cell storage counts as an invalid entry, so it raises the same
        // error instead of reading through null.
        CObjectBase* object = array->m_pArray ? ObjectOfKind(&array->m_pArray[i], OBJECT_KIND_KEYFRAME) : nullptr;
        if (!object) {
            RuntimeError_Printf("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
        keys.push_back(static_cast<SequenceKeyframe*>(object));
    }
    // Reached only when each entry is a keyframe; an error above leaves the store with its old
    // list. An empty array empties the list.
    store->SetKeyframes(std::move(keys));
    store->Touch();
}

// Without a store the property reads as -1. When indexing is not allowed, an index raises the
// error first and the result is left unset.
void KeyframeList(RValue& result, SequenceKeyframeStore* store, int64_t index, bool indexed) {
    if (!store) {
        if (!indexed) RefuseIndex(index);
        if (!indexed && !Whole(index)) return;
        Result_SetReal(result, -1);
        return;
    }
    // ListResult takes a vector, so the store's keyframes are gathered first, even when one
    // element is asked for.
    std::vector<SequenceKeyframe*> keys;
    for (int32_t k = 0; k < store->GetKeyframeCount(); ++k) keys.push_back(store->At(k));
    ListResult(result, keys, index, indexed);
}

// A null string is stored as empty text. The flag is set even then, so a name assigned as "" still
// counts as named; a null flag pointer skips that step.
void SetText(std::string* text, bool* named, const RValue* value) {
    const char* s = QBGetString(1, value, 0);
    *text = s ? s : "";
    if (named) *named = true;
}

void SetString(RValue& result, const std::string& text) {
    RValue_Free(&result);
    RValue_InitString(&result, text.c_str());
}

// ---------------------------------------------------------------------------
// Sequences

CSequence* Seq(CInstance* self) { return Self<CSequence>(self); }

// Getters find their index in args[0]; setters have the value in args[0] and the index in args[1].
// An unnamed sequence reads as an empty string, whatever m_name holds.
SEQ_PROPERTY(GetSeqName) {
    if (!RefuseIndex(IndexOf(args, 0))) SetString(result, Seq(self)->m_named ? Seq(self)->m_name : std::string());
    return result;
}
SEQ_PROPERTY(SetSeqName) {
    // Called before the index check, so a write that is then refused is noted as an edit too.
    Sequence_NoteEdit();
    if (!RefuseIndex(IndexOf(args, 1))) SetText(&Seq(self)->m_name, &Seq(self)->m_named, args[0]);
    return result;
}

// The field is a template argument, so one body serves each int32 property in the table below. The
// number is returned as a real.
template <int32_t CSequence::*F>
SEQ_PROPERTY(GetInt) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Seq(self)->*F);
    return result;
}

SEQ_PROPERTY(SetLoopmode) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    const int32_t mode = RValue_ToInt32(args[0]);
    // Only 0, 1 and 2 are stored. Anything else, such as 3, keeps the old mode and writes a
    // console line instead of raising a runtime error.
    if (mode >= 0 && mode <= 2) Seq(self)->m_loopmode = mode;
    else Console_Output("Trying to set loopmode property of sequence to out-of-bounds value %f\n", RValue_ToReal(args[0]));
    return result;
}
SEQ_PROPERTY(SetSpeedType) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    const int32_t type = RValue_ToInt32(args[0]);
    if (type == 0 || type == 1) Seq(self)->m_playbackSpeedType = type;
    else
        Console_Output("Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n",
                       RValue_ToReal(args[0]));
    return result;
}

template <float CSequence::*F>
SEQ_PROPERTY(GetSeqFloat) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Seq(self)->*F);
    return result;
}
// Bound 1: negative (and NaN) values store 0.
template <float CSequence::*F, bool NotNegative>
SEQ_PROPERTY(SetSeqFloat) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    float v = ToFloat(args[0]);
    // The table turns this on for length and volume, where -2 is stored as 0. playbackSpeed and
    // the origins keep their negative values.
    if (NotNegative && !(v >= 0.0f)) v = 0.0f;
    Seq(self)->*F = v;
    return result;
}

SEQ_PROPERTY(GetMessages) {
    // The last argument forbids an index here, unlike the keyframes property of a track, which can
    // be read element by element.
    KeyframeList(result, Seq(self)->m_messageEventKeyframes, IndexOf(args, 0), false);
    return result;
}
SEQ_PROPERTY(SetMessages) {
    Sequence_NoteEdit();
    ReplaceKeyframes(args[0], IndexOf(args, 1), Seq(self)->m_messageEventKeyframes, "Sequence data is corrupted");
    return result;
}
SEQ_PROPERTY(GetMoments) {
    KeyframeList(result, Seq(self)->m_momentKeyframes, IndexOf(args, 0), false);
    return result;
}
SEQ_PROPERTY(SetMoments) {
    Sequence_NoteEdit();
    ReplaceKeyframes(args[0], IndexOf(args, 1), Seq(self)->m_momentKeyframes, "Sequence data is corrupted");
    return result;
}
SEQ_PROPERTY(GetSeqTracks) {
    ListResult(result, Tracks(ListOf(Seq(self))), IndexOf(args, 0));
    return result;
}
SEQ_PROPERTY(SetSeqTracks) {
    Sequence_NoteEdit();
    // The null owner gives the tracks no parent and skips the loop check; the sequence itself is
    // passed as the holder for the write barrier.
    ReplaceTracks(args[0], IndexOf(args, 1), ListOf(Seq(self)), nullptr, Seq(self));
    return result;
}

// ---------------------------------------------------------------------------
// Tracks

SequenceTrack* Track(CInstance* self) { return Self<SequenceTrack>(self); }

SEQ_PROPERTY(GetType) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Track(self)->m_type);
    return result;
}
SEQ_PROPERTY(GetTrackName) {
    if (!RefuseIndex(IndexOf(args, 0))) SetString(result, Track(self)->m_named ? Track(self)->m_name : std::string());
    return result;
}
SEQ_PROPERTY(SetTrackName) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    SequenceTrack* track = Track(self);
    SetText(&track->m_name, &track->m_named, args[0]);
    // The sub type is worked out from the name, so it must be refreshed with each rename. Scripts
    // can read it but have no setter for it.
    track->m_subType = SequenceTrack_PropertyOfName(track->m_name.c_str());
    return result;
}
SEQ_PROPERTY(GetSubType) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Track(self)->m_subType);
    return result;
}
SEQ_PROPERTY(GetTraits) {
    // Returned as an int32 value, while type and subType are returned as reals.
    if (!RefuseIndex(IndexOf(args, 0))) SetInt32(result, Track(self)->m_traits);
    return result;
}
SEQ_PROPERTY(SetTraits) {
    Sequence_NoteEdit();
    if (!RefuseIndex(IndexOf(args, 1))) Track(self)->m_traits = RValue_ToInt32(args[0]);
    return result;
}
SEQ_PROPERTY(GetTrackTracks) {
    ListResult(result, Tracks(ListOf(Track(self))), IndexOf(args, 0));
    return result;
}
SEQ_PROPERTY(SetTrackTracks) {
    Sequence_NoteEdit();
    // The track serves as list owner, parent and barrier holder. Passing it as the owner is what
    // turns on the loop check.
    ReplaceTracks(args[0], IndexOf(args, 1), ListOf(Track(self)), Track(self), Track(self));
    return result;
}

// The property is the opposite of the modifier: "visible" reads 1 when the track has no
// SEQ_MODIFIER_HIDDEN, and "enabled" reads 1 when it has no SEQ_MODIFIER_DISABLED.
template <int32_t Kind>
SEQ_PROPERTY(GetModifierFlag) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Track(self)->HasModifier(Kind) ? 0.0 : 1.0);
    return result;
}
template <int32_t Kind>
SEQ_PROPERTY(SetModifierFlag) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    SequenceTrack* track = Track(self);
    const bool on = RValue_ToBool(args[0]);
    // Returns when the property already has the wanted value, so a modifier is not added twice.
    // Past this point, turning the property on means HasModifier answered true, and only then is
    // m_modifiers used.
    if (on == !track->HasModifier(Kind)) return result;
    if (on) track->m_modifiers->Remove(Kind);
    else track->AddModifier(Kind, -1);
    return result;
}

SEQ_PROPERTY(GetLinked) {
    if (!RefuseIndex(IndexOf(args, 0))) Result_SetReal(result, Track(self)->GetLinkedTrack() ? 1.0 : 0.0);
    return result;
}
SEQ_PROPERTY(GetLinkedTrack) {
    // A track without a link target reads as -1 rather than as an object, so scripts must tell the
    // two kinds of result apart.
    if (RefuseIndex(IndexOf(args, 0))) return result;
    if (SequenceTrack* target = Track(self)->GetLinkedTrack()) SetObject(result, target);
    else Result_SetReal(result, -1);
    return result;
}
SEQ_PROPERTY(GetKeyframes) {
    // The store comes from the track that LinkChainEnd returns, not from this one. A linked track
    // therefore shows that track's keyframes, and the setter below replaces them there.
    KeyframeList(result, Track(self)->LinkChainEnd()->m_store, IndexOf(args, 0), true);
    return result;
}
SEQ_PROPERTY(SetKeyframes) {
    ReplaceKeyframes(args[0], IndexOf(args, 1), Track(self)->LinkChainEnd()->m_store, "Track data is corrupted");
    return result;
}

// Looks at direct children only and returns the first match from the head, which is the newest if
// there are several of the type.
SequenceTrack* ChildOfType(SequenceTrack* owner, int32_t type) {
    for (SequenceTrack* t = owner->m_childHead; t; t = t->m_next)
        if (t->m_type == type) return t;
    return nullptr;
}

template <int32_t Type>
SEQ_PROPERTY(GetPart) {
    if (RefuseIndex(IndexOf(args, 0))) return result;
    if (SequenceTrack* part = ChildOfType(Track(self), Type)) SetObject(result, part);
    else Result_SetReal(result, -1);
    return result;
}

// The new part takes the place of the old one of its type, or joins at the
// newest end; it leaves its old list first.
template <int32_t Type>
SEQ_PROPERTY(SetPart) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    SequenceTrack* owner = Track(self);
    const char* what = Type == SEQ_TRACK_CLIPMASK_MASK ? "mask" : "subject";
    CObjectBase* object = ObjectOfKind(args[0], OBJECT_KIND_TRACK);
    auto* part = static_cast<SequenceTrack*>(object);
    // The null test must come first, since a value that is no track gives a null part. The
    // ancestor test keeps a mask or subject from becoming a child of itself.
    if (!part || part->m_type != Type || IsOwnerOrAncestor(part, owner)) {
        RuntimeError_Printf("Attempting to set %s track to an invalid value", what);
        return result;
    }
    SequenceTrack* old = ChildOfType(owner, Type);
    // Assigning the part already in place changes nothing. Returning before Unlink also keeps its
    // position in the list.
    if (old == part) return result;
    const List list = ListOf(owner);
    // Must run before the old part's links are copied, because the new part may be its neighbour.
    // With old, part, X in the list, old's m_next becomes X here; copied earlier, it would make
    // the part its own successor.
    Unlink(part);
    old = ChildOfType(owner, Type);
    if (old) {
        // The new part takes over both links, so P, old, N becomes P, part, N and the other
        // children keep their order.
        part->m_prev = old->m_prev;
        part->m_next = old->m_next;
        if (old->m_prev) old->m_prev->m_next = part;
        else *list.head = part;
        if (old->m_next) old->m_next->m_prev = part;
        else *list.tail = part;
        // Cleared only after the new part has taken them over. The old part is then in no list and
        // has no parent.
        old->m_prev = old->m_next = nullptr;
        old->m_parent = nullptr;
        part->m_parent = owner;
        GC_WriteBarrier(owner, part);
    } else {
        PushNewest(list, part, owner, owner);
    }
    return result;
}

// The cast to SequenceParamTrack is valid because only kParamRows lists this property, and
// SequenceStruct_TrackRows gives those rows just to the real, colour and audio effect types.
SEQ_PROPERTY(GetInterpolation) {
    if (!RefuseIndex(IndexOf(args, 0)))
        Result_SetReal(result, static_cast<SequenceParamTrack*>(Track(self))->m_interpolation);
    return result;
}
SEQ_PROPERTY(SetInterpolation) {
    Sequence_NoteEdit();
    if (RefuseIndex(IndexOf(args, 1))) return result;
    auto* track = static_cast<SequenceParamTrack*>(Track(self));
    const int32_t value = RValue_ToInt32(args[0]);
    if (value != 0 && value != 1) {
        Console_Output("Trying to set interpolation property of track to out-of-bounds value %f\n",
                       RValue_ToReal(args[0]));
        return result;
    }
    // Writing the same value again leaves the channels alone, so their point lists are not rebuilt
    // for nothing.
    if (track->m_interpolation == value) return result;
    track->m_interpolation = value;
    // The point lists follow the interpolation: they are built again.
    for (SequenceParamTrack::Channel& channel : track->m_channels) channel.count = -1;
    return result;
}

// ---------------------------------------------------------------------------
// The classes

const NativeMethodRow kSequenceRows[] = {
    {"name", GetSeqName, SetSeqName},
    {"loopmode", GetInt<&CSequence::m_loopmode>, SetLoopmode},
    {"playbackSpeed", GetSeqFloat<&CSequence::m_playbackSpeed>, SetSeqFloat<&CSequence::m_playbackSpeed, false>},
    {"playbackSpeedType", GetInt<&CSequence::m_playbackSpeedType>, SetSpeedType},
    {"length", GetSeqFloat<&CSequence::m_length>, SetSeqFloat<&CSequence::m_length, true>},
    {"xorigin", GetSeqFloat<&CSequence::m_xorigin>, SetSeqFloat<&CSequence::m_xorigin, false>},
    {"yorigin", GetSeqFloat<&CSequence::m_yorigin>, SetSeqFloat<&CSequence::m_yorigin, false>},
    {"volume", GetSeqFloat<&CSequence::m_volume>, SetSeqFloat<&CSequence::m_volume, true>},
    {"messageEventKeyframes", GetMessages, SetMessages},
    {"momentKeyframes", GetMoments, SetMoments},
    {"tracks", GetSeqTracks, SetSeqTracks},
};

// Each row is a name, a getter and a setter, with nullptr where there is no setter. Sharing the
// rows through a macro keeps the three track tables in step: a row added here appears in all of
// them.
#define COMMON_TRACK_ROWS                                                                            \
    {"type", GetType, nullptr}, {"name", GetTrackName, SetTrackName}, {"subType", GetSubType, nullptr}, \
        {"traits", GetTraits, SetTraits}, {"tracks", GetTrackTracks, SetTrackTracks},                  \
        {"visible", GetModifierFlag<SEQ_MODIFIER_HIDDEN>, SetModifierFlag<SEQ_MODIFIER_HIDDEN>},       \
        {"enabled", GetModifierFlag<SEQ_MODIFIER_DISABLED>, SetModifierFlag<SEQ_MODIFIER_DISABLED>},   \
        {"linked", GetLinked, nullptr}, {"linkedTrack", GetLinkedTrack, nullptr},                     \
        {"keyframes", GetKeyframes, SetKeyframes}

const NativeMethodRow kTrackRows[] = {COMMON_TRACK_ROWS};
const NativeMethodRow kClipMaskRows[] = {COMMON_TRACK_ROWS,
                                         {"mask", GetPart<SEQ_TRACK_CLIPMASK_MASK>, SetPart<SEQ_TRACK_CLIPMASK_MASK>},
                                         {"subject", GetPart<SEQ_TRACK_CLIPMASK_SUBJECT>,
                                          SetPart<SEQ_TRACK_CLIPMASK_SUBJECT>}};
const NativeMethodRow kParamRows[] = {COMMON_TRACK_ROWS, {"interpolation", GetInterpolation, SetInterpolation}};

#undef COMMON_TRACK_ROWS

}  // namespace

// The table is static, so the caller gets a pointer it must not free. The count pointer is written
// without a null check.
const NativeMethodRow* SequenceStruct_SequenceRows(int32_t* count) {
    *count = static_cast<int32_t>(std::size(kSequenceRows));
    return kSequenceRows;
}

// Picks the table by track type. A type may be listed with kParamRows only if its objects really
// are SequenceParamTrack, because the interpolation accessors cast without checking.
const NativeMethodRow* SequenceStruct_TrackRows(int32_t type, int32_t* count) {
    switch (type) {
    case SEQ_TRACK_CLIPMASK:
        *count = static_cast<int32_t>(std::size(kClipMaskRows));
        return kClipMaskRows;
    case SEQ_TRACK_REAL:
    case SEQ_TRACK_COLOUR:
    case SEQ_TRACK_AUDIOEFFECT:
        *count = static_cast<int32_t>(std::size(kParamRows));
        return kParamRows;
    // Any type not named above gets the common rows alone.
    default: *count = static_cast<int32_t>(std::size(kTrackRows)); return kTrackRows;
    }
}
