/*
 * Adapts the engine's memory manager, C file calls, Mutex and Thread to the signatures the mixer
 * library expects, and registers them as four tables. Mutex and thread handles cross the boundary
 * as void pointers to MemoryManager blocks, so they are taken apart by an explicit destructor call
 * and MemoryManager::Free, not by delete. ThreadStop and the running thread share a flag under the
 * record's own lock, which the thread polls through ThreadShouldStop.
 */
#include "Sound/Audio_Hooks.h"

#include "Base/VM_ExecError.h"
#include "JobManager.h"
#include "MemoryManager.h"
#include "qbal/qbal.h"

#include <cstdio>

namespace {

void* Allocate(size_t bytes) { return MemoryManager::Alloc(bytes, __FILE__, __LINE__, true); }
// The library passes (alignment, size); the memory manager takes (size, alignment).
void* AllocateAligned(size_t alignment, size_t bytes) {
    return MemoryManager::AllocAligned(bytes, alignment, __FILE__, __LINE__);
}
void Free(void* block) { MemoryManager::Free(block); }

// Returns whatever the chosen callback returns, not the FILE itself: onOpened is handed the open
// file, onFailed only the context.
void* FileOpen(const char* path, void* context, qbal::FileOpenedFn onOpened, qbal::FileFailedFn onFailed) {
    FILE* file = std::fopen(path, "r");
    return file ? onOpened(file, context) : onFailed(context);
}
int FileClose(void* file) { return std::fclose(static_cast<FILE*>(file)); }
size_t FileRead(void* buffer, size_t size, size_t count, void* file) {
    return std::fread(buffer, size, count, static_cast<FILE*>(file));
}
int FileSeek(void* file, int64_t offset, int origin) {
    return std::fseek(static_cast<FILE*>(file), static_cast<long>(offset), origin);
}
long FileTell(void* file) { return std::ftell(static_cast<FILE*>(file)); }

void* MutexCreate() {
    auto* mutex = static_cast<Mutex*>(MemoryManager::Alloc(sizeof(Mutex), __FILE__, __LINE__, true));
    Mutex::Init(mutex, "");
    return mutex;
}
void MutexDestroy(void* mutex) {
    static_cast<Mutex*>(mutex)->~Mutex();
    MemoryManager::Free(mutex);
}
void LockMutex(void* mutex) { static_cast<Mutex*>(mutex)->Lock(); }
void UnlockMutex(void* mutex) { static_cast<Mutex*>(mutex)->Unlock(); }

// A thread record with its stop flag guarded by its own lock.
int ThreadCreate(void** out, qbal::ThreadEntryFn entry, void* argument) {
    auto* record = new (MemoryManager::Alloc(sizeof(Thread), __FILE__, __LINE__, true)) Thread();
    // The lock is ready before the thread starts, because the new thread may ask ThreadShouldStop
    // straight away.
    record->stopLock = static_cast<Mutex*>(MemoryManager::Alloc(sizeof(Mutex), __FILE__, __LINE__, true));
    Mutex::Init(record->stopLock, "TermMutex");
    if (!Thread_Start(record, entry, argument, "QBAL")) {
        // No thread runs on this path, so everything is undone here, the lock first because its
        // pointer lives in the record.
        record->stopLock->~Mutex();
        MemoryManager::Free(record->stopLock);
        record->~Thread();
        MemoryManager::Free(record);
        *out = nullptr;
        return 1;
    }
    *out = record;
    return 0;
}
int ThreadStop(void* thread) {
    auto* record = static_cast<Thread*>(thread);
    record->stopLock->Lock();
    record->stopRequested = 1;
    record->stopLock->Unlock();
    // The join follows the flag, or it could wait on a thread never told to stop, and precedes the
    // clean-up, since the thread may use stopLock until it ends.
    Thread_Join(record);
    record->stopLock->~Mutex();
    MemoryManager::Free(record->stopLock);
    record->~Thread();
    MemoryManager::Free(record);
    return 0;
}
// No single sleep exceeds 999 ms: 2500 becomes 999, 999 and 502, and 1000 becomes 999 and 1. Zero
// or less does not sleep.
void ThreadSleep(int32_t ms) {
    while (ms >= 1000) {
        Thread_SleepMs(999);
        ms -= 999;
    }
    if (ms > 0) Thread_SleepMs(ms);
}
bool ThreadShouldStop(void* thread) {
    auto* record = static_cast<Thread*>(thread);
    record->stopLock->Lock();
    bool stop = record->stopRequested != 0;
    record->stopLock->Unlock();
    return stop;
}

}  // namespace

void Audio_InstallLibraryHooks() {
    // Static tables keep the addresses given to the library valid after this function returns.
    static const qbal::AllocatorFunctions allocator{&Allocate, &AllocateAligned, &Free};
    static const qbal::FilesystemFunctions files{&FileOpen, &FileClose, &FileRead, &FileSeek, &FileTell};
    static const qbal::MutexFunctions mutexes{&MutexCreate, &MutexDestroy, &LockMutex, &UnlockMutex};
    static const qbal::ThreadFunctions threads{&ThreadCreate, &ThreadStop, &ThreadSleep, &ThreadShouldStop};
    if (qbal::QBAL_SetAllocatorFunctions(&allocator) != 0)
        RuntimeError_Printf("Failed to set QBAL allocator functions\n");
    if (qbal::QBAL_SetFilesystemFunctions(&files) != 0)
        RuntimeError_Printf("Failed to set QBAL filesystem functions\n");
    if (qbal::QBAL_SetMutexFunctions(&mutexes) != 0) RuntimeError_Printf("Failed to set QBAL mutex functions\n");
    if (qbal::QBAL_SetThreadFunctions(&threads) != 0) RuntimeError_Printf("Failed to set QBAL thread functions\n");
}
