// DsMutex, the lock every data-structure built-in takes. The first thread to
// take it (the main thread in a game) becomes its owner and then holds it
// without any atomic read-modify-write, which would stall the owner on every
// built-in call: it only marks itself inside. Another thread asking for the
// lock first revokes that bias for good, runs a barrier on every thread of the
// process (so the owner either sees the revocation or its mark is visible),
// and waits until the owner is outside; from then on every thread, the owner
// too, goes through the mutex. Where the process cannot run such a barrier,
// nobody becomes owner.
#include "Support/Support_Data_StructuresRegistry.h"

#include "JobManager.h"

#include <atomic>
#include <mutex>

#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

Mutex* DsMutex() {
    // Made on first use and kept for the whole run.
    static Mutex* mutex = new Mutex("DsMutex");
    return mutex;
}

// Its address tells the threads apart.
thread_local char t_token;

std::atomic<const char*> s_owner{nullptr};
std::atomic<bool> s_revoked{false};
// Set once the barrier after the revocation has run.
std::atomic<bool> s_revokeSeen{false};
// The owner is inside the lock through its bias.
std::atomic<bool> s_inside{false};
// The owner's nesting through its bias; only the owner touches it.
int32_t s_depth = 0;

bool BarrierReady() {
    static const bool ready =
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return ready;
}

void RevokeAndWait() {
    if (!s_revokeSeen.load(std::memory_order_acquire)) {
        static std::mutex revoking;
        std::lock_guard<std::mutex> guard(revoking);
        if (!s_revokeSeen.load(std::memory_order_relaxed)) {
            s_revoked.store(true, std::memory_order_seq_cst);
            syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
            s_revokeSeen.store(true, std::memory_order_release);
        }
    }
    while (s_inside.load(std::memory_order_acquire)) sched_yield();
}

// The owner's way in; false when the bias is gone.
bool EnterAsOwner() {
    if (s_depth > 0) {
        ++s_depth;
        return true;
    }
    if (s_revoked.load(std::memory_order_relaxed)) return false;
    s_inside.store(true, std::memory_order_relaxed);
    // The revoking thread's barrier orders this store before the load below.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (s_revoked.load(std::memory_order_relaxed)) {
        s_inside.store(false, std::memory_order_release);
        return false;
    }
    s_depth = 1;
    return true;
}

}  // namespace

void DS_Lock() {
    const char* me = &t_token;
    const char* owner = s_owner.load(std::memory_order_relaxed);
    if (owner == nullptr && BarrierReady() && s_owner.compare_exchange_strong(owner, me)) owner = me;
    if (owner == me) {
        if (EnterAsOwner()) return;
    } else if (owner != nullptr) {
        RevokeAndWait();
    }
    DsMutex()->Lock();
}

void DS_Unlock() {
    if (s_owner.load(std::memory_order_relaxed) == &t_token && s_depth > 0) {
        if (--s_depth == 0) s_inside.store(false, std::memory_order_release);
        return;
    }
    DsMutex()->Unlock();
}
