/*
 * Defines usleep itself, so calls bound to it add one to an atomic counter, then sleep through
 * nanosleep.
 */
#include "pause_counter.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {
std::atomic<unsigned> g_pauses{0};
}

extern "C" int usleep(useconds_t us) {
    ++g_pauses;
    timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    return nanosleep(&t, nullptr);
}

unsigned pause_test::Pauses() {
    return g_pauses;
}
