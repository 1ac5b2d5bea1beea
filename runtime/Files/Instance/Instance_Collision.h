// Collisions of instances: the collision tree's upkeep (the dirty and check
// lists, tracking), the exact tests of an instance against another instance
// or a shape, and the queries over the current room's instances.
#pragma once
#include <cstdint>

class CDS_List;
class CGameObject;
class CInstance;
class RTree;
struct CollisionLink;
struct InstanceBBox;
struct RTreeRect;
struct TileSourceRecord;
struct RValue;

// ---------------------------------------------------------------------------
// The collision tree and its lists (main thread only)

// An intrusive list of instances through one of their CollisionLink records;
// insertion is always at the front.
struct CollisionList {
    CInstance* m_pFirst = nullptr;
};

struct CollisionState {
    RTree* tree = nullptr;  // absent until first needed
    // Instance flags that keep an instance out of every bulk insertion.
    uint32_t skipMask = 0x1 | 0x2 | 0x8000 | 0x100000;
    CollisionList dirty;  // boxes to bring into the tree
    CollisionList check;  // instances the collision event phase looks at
    bool rollback = false;  // a rollback game runs
    int32_t walking = 0;    // tree walks in progress: the tree must not change
};
extern CollisionState g_Collision;

// Set by the first query over all instances: every instance that qualifies
// by sprite is kept in the collision tree.
extern bool g_CollisionAllTracked;

void CollisionList_PushDirty(CInstance* instance);
void CollisionList_PushCheck(CInstance* instance);
void CollisionList_UnlinkDirty(CInstance* instance);
void CollisionList_UnlinkCheck(CInstance* instance);
// Any list through the given link of its members (the collision event
// phase keeps a list of its own through the check link).
void CollisionList_PushFront(CollisionList* list, CInstance* instance, CollisionLink CInstance::*link);
void CollisionList_Unlink(CInstance* instance, CollisionLink CInstance::*link);

// Whether the instance may have an entry in the tree.
bool Collision_Qualifies(const CInstance* instance);
// Brings every entry of the dirty list up to date; inside a tree walk it
// does nothing (the entries wait for the next flush).
void Collision_FlushDirty();
// The instance's box changed from the old one. Inside a tree walk the tree
// is left as it is and the instance queued dirty instead.
void Collision_UpdateInstance(CInstance* instance, const InstanceBBox& oldBox);
// An instance entered a room.
void Collision_AddInstance(CInstance* instance);
// The instances of the current room (active, then deactivated) that show the
// sprite recompute their boxes: after its frames, origin or box changed.
void Collision_RefreshSpriteInstances(int32_t sprite);
bool Collision_HasTree();
// An empty tree and empty lists.
void Collision_ResetTree();
// A new tree from the current room's instances; untrackAll clears every
// object's tracked flag first.
void Collision_RebuildTree(bool untrackAll);
// Drops the tree (a sweep removing many instances rebuilds it afterwards).
void Collision_DestroyTree();
void Collision_ExcludeManaged();
void Collision_IncludeManaged();
// Tracking on demand: one object and its descendants, or everything.
void Collision_TrackObject(CGameObject* object);
void Collision_TrackAll();
// Tree walks that keep the tree unchanged while they run (see walking): an
// instance taken out of collision during one leaves the tree when it ends.
int Collision_Search(const RTreeRect& rect, int (*callback)(CInstance*, void*), void* context);
int Collision_SearchLine(float x1, float y1, float x2, float y2, int (*callback)(CInstance*, void*), void* context);

// ---------------------------------------------------------------------------
// Exact tests

// Four corners (x, y) of an instance's turned collision box.
struct OrientedBox {
    float x[4];
    float y[4];
};

bool Collision_Instance(CInstance* a, CInstance* b, bool refreshBoxes);
bool Collision_Skeleton(CInstance* a, CInstance* b, bool precise);
bool OrientedBox_Overlap(const OrientedBox& a, const OrientedBox& b);
bool OrientedBox_ContainsPoint(const OrientedBox& box, float x, float y);
bool OrientedBox_OverlapEllipse(const OrientedBox& box, float cx, float cy, float rx, float ry);
bool OrientedBox_OverlapSegment(const OrientedBox& box, float x1, float y1, float x2, float y2);
// Whether the point lies inside the instance's collision shape (the mouse and
// gesture events ask this).
bool Instance_CollisionPoint(CInstance* instance, float x, float y, bool precise);

// ---------------------------------------------------------------------------
// Queries of the current room's instances (null, or false, when nothing is
// met). Targets: -3 all, an object index, an instance id. With a list every
// instance met is appended to it and null returned.

constexpr int32_t COLLISION_PREPARE_NONE = -1;
constexpr int32_t COLLISION_PREPARE_TREE = 1;
constexpr int32_t COLLISION_PREPARE_WALK = 2;
int32_t Collision_PrepareQuery(int32_t target, CGameObject** object);

CInstance* Command_CollisionPoint(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list, float x,
                                  float y);
CInstance* Command_CollisionRectangle(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list,
                                      float x1, float y1, float x2, float y2);
CInstance* Command_CollisionEllipse(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list,
                                    float x1, float y1, float x2, float y2);
CInstance* Command_CollisionLine(CInstance* self, int32_t target, bool precise, bool notMe, CDS_List* list, float x1,
                                 float y1, float x2, float y2);
CInstance* Command_InstancePosition(int32_t target, CDS_List* list, float x, float y);
CInstance* Command_InstancePlace(CInstance* self, int32_t target, CDS_List* list, float x, float y);
CInstance* Command_InstanceNearest(int32_t target, float x, float y);
CInstance* Command_InstanceFurthest(int32_t target, float x, float y);
bool Command_PlaceEmpty(CInstance* self, int32_t target, float x, float y);
bool Command_PlaceFree(CInstance* self, float x, float y);
bool Command_PlaceMeeting(CInstance* self, int32_t target, float x, float y);
// The position commands: every live active instance containing the point is
// destroyed (with its events), or changed into the object.
void Command_PositionDestroy(float x, float y);
void Command_PositionChange(int32_t object, bool runEvents, float x, float y);
bool Command_PositionMeeting(int32_t target, float x, float y);

// Tilemap tests; on a hit the handle is appended to the list.
bool Tilemap_PointPlace(const RValue* handle, CDS_List* list, float x, float y);
bool Tilemap_CollisionRect(const RValue* handle, CDS_List* list, bool precise, float x1, float y1, float x2, float y2);
bool Tilemap_CollisionEllipse(const RValue* handle, CDS_List* list, bool precise, float x1, float y1, float x2,
                              float y2);
bool Tilemap_CollisionLine(const RValue* handle, CDS_List* list, bool precise, float x1, float y1, float x2, float y2);
bool Tilemap_InstancePlace(CInstance* instance, const RValue* handle, CDS_List* list, bool precise, float x,
                           float y);
// The tile set image corners of a tile's image (its column and row among
// tilesPerRow images a row), arranged by the tile value's mirror, flip and
// rotation bits; corner 0 lies under the cell's top-left.
void Tilemap_TileCorners(TileSourceRecord* corners, uint32_t image, int32_t tilesPerRow, float tw, float th,
                         uint32_t value);

// Appends the scratch list's hits to the target list (instances as
// references, tilemaps as they are), nearest to (x, y) first when ordered;
// the number of hits.
int32_t CollisionList_Fill(CDS_List* scratch, CDS_List* target, bool ordered, float x, float y);
// Self placed at (x, y) against a target argument (a number, an object,
// instance or tilemap reference, or an array of them): true when something
// was met, which `hit` (when given) receives as a reference.
bool Collision_PlaceTarget(CInstance* self, const RValue& targets, float x, float y, RValue* hit);
