// Scoped holds on a pthread mutex, for this folder's own sources.
#pragma once

#include <pthread.h>

namespace qel {

// Holds the mutex from construction to destruction.
class CLock {
  public:
    explicit CLock(pthread_mutex_t& m) : m_m(m) { pthread_mutex_lock(&m_m); }
    ~CLock() { pthread_mutex_unlock(&m_m); }
    CLock(CLock const&) = delete;
    CLock& operator=(CLock const&) = delete;

  private:
    pthread_mutex_t& m_m;
};

// Releases a mutex taken with a successful try-lock.
class CTryLock {
  public:
    explicit CTryLock(pthread_mutex_t& m) : m_m(m), m_preso(pthread_mutex_trylock(&m) == 0) {}
    ~CTryLock() {
        if (m_preso) pthread_mutex_unlock(&m_m);
    }
    CTryLock(CTryLock const&) = delete;
    CTryLock& operator=(CTryLock const&) = delete;
    bool Preso() const { return m_preso; }

  private:
    pthread_mutex_t& m_m;
    bool m_preso;
};

}  // namespace qel
