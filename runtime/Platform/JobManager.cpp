#include "JobManager.h"
#include <ctime>
#include <new>

Mutex::Mutex(const char*) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}
Mutex::~Mutex() { pthread_mutex_destroy(&m_mutex); }
void Mutex::Init(Mutex* mutex, const char* name) { new (mutex) Mutex(name); }
bool Mutex::Lock() { return pthread_mutex_lock(&m_mutex) == 0; }
void Mutex::Unlock() { pthread_mutex_unlock(&m_mutex); }
