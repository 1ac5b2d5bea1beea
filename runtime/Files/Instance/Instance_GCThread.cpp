// The collector thread and its hand-off with the collection pass. The thread
// frees only objects already found dead (their handles released on the main
// thread), and touches only them, the allocator, the release list and the
// hand-off lists. It runs while done < requested; the main thread touches
// those lists only when done = requested. It never runs script code.
//
// Between passes the thread sleeps as long as its pacing says, but a published
// batch or a stop request wakes it at once: a batch left waiting for the rest
// of a sleep holds up the next collection step, which cannot sweep until the
// thread has freed it, so garbage would pile up meanwhile.
#include "Code/Code_MainArray.h"
#include "Base/Code_Value.h"
#include "Base/Debug_Console.h"
#include "Instance/Instance_GC.h"
#include "Instance/Instance_Object.h"
#include "Instance/Instance_ObjectPool.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "Base/Run_Main.h"
#include "Timing.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <typeinfo>

namespace {

// Dead objects handed to the thread.
struct DeadList {
    CObjectBase** m_objects = nullptr;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_handed = 0;
};
DeadList g_Dead;
GCReleaseList g_ReleaseList;
// Recycled objects freed by the thread, per type, spliced into the free lists
// by the main thread.
CObjectBase* g_HandOffHead[OBJECT_KIND_COUNT];
CObjectBase* g_HandOffTail[OBJECT_KIND_COUNT];
std::atomic<uint32_t> g_Requested{0};
std::atomic<uint32_t> g_Done{0};
std::atomic<int32_t> g_BatchMicros{0};

Thread* g_Thread = nullptr;
bool g_ThreadStarted = false;

// Wakes the sleeping thread for a published batch or a stop request. Made
// once and never destroyed: the thread may still be waiting at process exit.
struct Wake {
    std::mutex m_lock;
    std::condition_variable m_condition;
};
Wake& TheWake() {
    static Wake* const wake = new Wake();
    return *wake;
}
std::atomic<bool> g_StopWake{false};

inline bool BatchPending() {
    return static_cast<int32_t>(g_Requested.load(std::memory_order_acquire) -
                                g_Done.load(std::memory_order_acquire)) > 0;
}

// Frees the handed batch: first the array holders of the previous batch (the
// main thread has released their elements since), then every handed object.
void FreeBatch() {
    GCReleaseList* list = &g_ReleaseList;
    for (int32_t i = list->m_holderCount - 1; i >= 0; --i) {
        RValueArrayHolder* holder = list->m_holders[i];
        if (!holder) {
            DebugConsole->Output("NULL array found in free list\n");
            continue;
        }
        if (!holder->m_array) DebugConsole->Output("Array in free list is malformed\n");
        delete holder;
    }
    list->m_holderCount = 0;
    for (int32_t i = 0; i < g_Dead.m_handed; ++i) GC_FreeObjectDeferred(g_Dead.m_objects[i], 1, list);
    g_Done.fetch_add(1, std::memory_order_acq_rel);
}

bool StopRequested() {
    MutexLock lock(g_Thread->stopLock);
    return g_Thread->stopRequested != 0;
}

// Sleeps up to `micros`, ending early when a batch is waiting or a stop was asked.
void SleepUnlessWoken(int64_t micros) {
    if (micros <= 0) return;
    Wake& wake = TheWake();
    std::unique_lock<std::mutex> lock(wake.m_lock);
    wake.m_condition.wait_for(lock, std::chrono::microseconds(std::min<int64_t>(micros, 3000000)),
                    [] { return BatchPending() || g_StopWake.load(std::memory_order_acquire); });
}

void WakeThread() {
    // Taken so the wake cannot fall between the thread's test and its wait.
    Wake& wake = TheWake();
    std::lock_guard<std::mutex> lock(wake.m_lock);
    wake.m_condition.notify_one();
}

void* GC_ThreadMain(void*) {
    int64_t previous = 0;
    bool firstPass = true;
    bool firstSleep = true;
    double sleep = 0.0;
    while (!StopRequested()) {
        int64_t t = Timing_Time();
        bool waiting = BatchPending();
        bool hasDeadline = false;
        int64_t deadline = 0;
        if (!firstPass) {
            auto fps = static_cast<int64_t>(FrameClock_GetFPS());
            if (fps < 2) fps = 1;
            int64_t period = 1000000 / fps;
            int64_t d = waiting ? t - previous : period;
            deadline = t + std::min({d, period, int64_t{40000}});
            hasDeadline = true;
        }
        if (waiting) FreeBatch();
        if (hasDeadline) {
            int64_t now = Timing_Time();
            if (waiting) g_BatchMicros.store(static_cast<int32_t>(now - t), std::memory_order_relaxed);
            if (firstSleep) {
                firstSleep = false;
                sleep = 0.0;
            } else {
                auto remaining = static_cast<double>(deadline - now);
                if (0.7 * remaining < sleep)
                    sleep = 0.7 * remaining;
                else
                    sleep += 0.02 * (remaining - sleep);
                if (sleep < 1.0) sleep = 0.0;
            }
            SleepUnlessWoken(static_cast<int64_t>(sleep));
        }
        previous = t;
        firstPass = false;
    }
    return nullptr;
}

}  // namespace

void GC_FreeObjectDeferred(CObjectBase* object, uint32_t flags, GCReleaseList* list) {
    // Strings and arrays held in a slot array are released on the main thread
    // like those of member maps (an array's count is main-thread state): their
    // values move into pool cells that the release list gives back.
    if (object->m_slots && list) {
        for (uint32_t i = 0; i < object->m_slotCapacity; ++i) {
            RValue* slot = &object->m_slots[i];
            uint32_t kind = KindOf(*slot);
            if (kind != KIND_STRING && kind != KIND_ARRAY) continue;
            RValue* cell = RValuePool::Alloc(&g_RValuePool, false);
            *cell = *slot;
            slot->v64 = 0;
            slot->flags = 0;
            slot->kind = KIND_UNDEFINED;
            GCReleaseList_AddValue(list, cell, 1);
        }
    }
    int32_t type = object->m_objectKind;
    // As in place: the shared prototypes, objects of the base class itself,
    // are recycled too, since they do not delete themselves.
    bool recycle = type == OBJECT_KIND_STRUCT || type == OBJECT_KIND_ACCESSOR || type == OBJECT_KIND_PROPERTY ||
                   (type >= 0 && type < OBJECT_KIND_COUNT && typeid(*object) == typeid(CObjectBase));
    if (!recycle) {
        object->FreeDeferred(flags, list);  // deletes itself
        return;
    }
    // A recycled object starts its next life with no class name and only the alive flag.
    object->m_class = nullptr;
    object->m_flags = OBJECT_FLAG_ALIVE;
    object->m_visited = 0;
    object->FreeDeferred(flags, list);
    object->m_pNext = g_HandOffHead[type];
    object->m_pPrev = nullptr;
    if (g_HandOffHead[type])
        g_HandOffHead[type]->m_pPrev = object;
    else
        g_HandOffTail[type] = object;
    g_HandOffHead[type] = object;
}

void GC_ProcessDecRefList() {
    for (int32_t type = 0; type < OBJECT_KIND_COUNT; ++type) {
        CObjectBase* head = g_HandOffHead[type];
        if (!head) continue;
        CObjectBase* tail = g_HandOffTail[type];
        tail->m_pNext = g_ObjectFreeLists[type];
        if (g_ObjectFreeLists[type]) g_ObjectFreeLists[type]->m_pPrev = tail;
        g_ObjectFreeLists[type] = head;
        g_HandOffHead[type] = g_HandOffTail[type] = nullptr;
    }
    GCReleaseList* list = &g_ReleaseList;
    for (int32_t i = list->m_valueCount - 1; i >= 0; --i) {
        RValue* value = list->m_values[i];
        switch (KindOf(*value)) {
        case KIND_STRING:
            if (value->pRefString) RefString_Release(value->pRefString);
            break;
        case KIND_ARRAY:
            if (g_ArrayCopyOnWrite && value->pArray) --value->pArray->m_refCount;
            break;
        default:
            DebugConsole->Output("Invalid rval found in decref list\n");
            break;
        }
        value->v64 = 0;
        value->flags = 0;
        value->kind = KIND_UNSET;
        if (list->m_markers[i] == 1) RValuePool::ReturnCell(value, list);
    }
    if (list->m_cellHead) {
        // A free cell's link lives in its payload.
        *reinterpret_cast<RValue**>(list->m_cellTail) = g_RValueReturnList;
        g_RValueReturnList = list->m_cellHead;
        g_RValueReturnCount += list->m_cellCount;
    }
    list->m_cellHead = list->m_cellTail = nullptr;
    list->m_cellCount = 0;
    list->m_valueCount = 0;
    g_Dead.m_count = 0;
    g_Dead.m_handed = 0;
}

void GC_HandOffAppend(CObjectBase* object) {
    if (g_Dead.m_count == g_Dead.m_capacity) {
        int32_t capacity = g_Dead.m_capacity ? g_Dead.m_capacity * 2 : 1;
        g_Dead.m_objects = static_cast<CObjectBase**>(
            MM_REALLOC(g_Dead.m_objects, static_cast<size_t>(capacity) * sizeof(CObjectBase*)));
        g_Dead.m_capacity = capacity;
    }
    g_Dead.m_objects[g_Dead.m_count++] = object;
}

int32_t GC_HandOffCount() { return g_Dead.m_count; }

void GC_HandOffPublish() {
    if (g_Dead.m_count == 0) return;
    g_Dead.m_handed = g_Dead.m_count;
    g_Requested.fetch_add(1, std::memory_order_acq_rel);
    if (g_ThreadStarted) WakeThread();
}

bool GC_ThreadBusy() { return BatchPending(); }

bool GC_WaitForThread(bool block) {
    while (BatchPending()) {
        // Without a thread to do it, the batch is freed here: the same work,
        // which runs no script code either.
        if (!g_ThreadStarted) {
            FreeBatch();
            break;
        }
        if (!block) return false;
        Timing_Sleep(100);
    }
    return true;
}

void GC_StartThread() {
    if (g_ThreadStarted) return;
    if (!g_Thread) {
        g_Thread = static_cast<Thread*>(MemoryManager::New(sizeof(Thread)));
        new (g_Thread) Thread();
        g_Thread->stopLock = static_cast<Mutex*>(MemoryManager::New(sizeof(Mutex)));
        Mutex::Init(g_Thread->stopLock, "TermMutex");
    }
    g_Thread->stopRequested = 0;
    g_StopWake.store(false, std::memory_order_release);
    g_ThreadStarted = Thread_Start(g_Thread, &GC_ThreadMain, nullptr, "GC Thread");
}

void GC_StopThread() {
    if (!g_ThreadStarted) return;
    {
        MutexLock lock(g_Thread->stopLock);
        g_Thread->stopRequested = 1;
    }
    g_StopWake.store(true, std::memory_order_release);
    WakeThread();
    Thread_Join(g_Thread);
    g_ThreadStarted = false;
}

bool GC_ThreadRunning() { return g_ThreadStarted; }

void GC_ReleaseThreadLists() {
    if (g_ThreadStarted || BatchPending()) return;
    GCReleaseList* list = &g_ReleaseList;
    // The deferred values include elements of these holders: released first.
    GC_ProcessDecRefList();
    for (int32_t i = list->m_holderCount - 1; i >= 0; --i) delete list->m_holders[i];
    list->m_holderCount = 0;
    GCReleaseList_Free(list);
    MM_FREE(g_Dead.m_objects);
    g_Dead = DeadList{};
}

int32_t GC_GetThreadBatchTime() { return g_BatchMicros.load(std::memory_order_relaxed); }
