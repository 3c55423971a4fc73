// Process-wide kill flag: once raised, every full progress sink is cancelled.
#pragma once

#include <pthread.h>

class CKillFlag {
  public:
    CKillFlag();
    ~CKillFlag();
    CKillFlag(CKillFlag const&) = delete;
    CKillFlag& operator=(CKillFlag const&) = delete;

    bool IsRaised();
    void Raise();

  private:
    bool m_raised;
    pthread_mutex_t m_lock;
};

struct SKillFlag {
    static CKillFlag& GlobalKillFlag();
};
