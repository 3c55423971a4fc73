/*
 * Guards one bool with a mutex so that threads can raise and read it; the shared object is built
 * on the first call to GlobalKillFlag.
 */
#include "KillFlag.h"

CKillFlag::CKillFlag() : m_raised(false) {
    pthread_mutex_init(&m_lock, nullptr);
}

CKillFlag::~CKillFlag() {
    pthread_mutex_destroy(&m_lock);
}

bool CKillFlag::IsRaised() {
    pthread_mutex_lock(&m_lock);
    bool r = m_raised;
    pthread_mutex_unlock(&m_lock);
    return r;
}

void CKillFlag::Raise() {
    pthread_mutex_lock(&m_lock);
    m_raised = true;
    pthread_mutex_unlock(&m_lock);
}

CKillFlag& SKillFlag::GlobalKillFlag() {
    static CKillFlag the_kill_flag;
    return the_kill_flag;
}
