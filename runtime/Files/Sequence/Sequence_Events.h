// Sequence events: the pending lists of crossed message and moment keyframes
// (and of sprite messages), their collection during the update, and their
// dispatch to scripts (the sequence's event methods, Other event 76 with a
// broadcast map in event_data, moment methods).
#pragma once
#include <cstdint>

class CSequence;
class CSequenceInstance;
class CObjectBase;

// Empties the message and moment lists (start of the update).
void SequenceEvents_BeginUpdate();
void SequenceEvents_CollectMessages(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, float fps);
void SequenceEvents_CollectMoments(CSequenceInstance* instance, CSequence* sequence, float fps);
void SequenceEvents_DispatchMessages();
void SequenceEvents_DispatchMoments();
// The sprite road: a sprite's frame sequence crossed between two heads.
void SequenceMessages_Collect(CSequence* sequence, int32_t elementId, float fps, float multiplier, float direction,
                              float previous, float head);
void SpriteMessages_Dispatch();
void SpriteMessages_Clear();
int32_t SpriteMessages_Count();
// Calls the method a sequence holds under an event member with the instance
// as self; nothing when the member is absent or not a method.
void Sequence_CallEventMethod(CSequence* sequence, CSequenceInstance* instance, const char* member);
// Calls the "event" member of moment keyframe data with the instance as self.
void Sequence_CallMoment(CObjectBase* data, CSequenceInstance* instance);

class CRoom;
// Step events of the room's sequences, their update, and the sprite messages
// collected by image animation.
void SequenceManager_DispatchEvent(CRoom* room, int32_t type, int32_t subtype);
void SequenceManager_Update(CRoom* room);
void Sequence_DispatchSpriteMessages();
void Sequence_ClearMessages();
