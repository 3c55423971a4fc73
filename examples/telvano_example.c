/* Example host: opens the session file named on the command line and prints
 * what a caller sees of it: identity, date, laps, channels, GPS channels and
 * raw GPS channels. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "Telvano.h"

#define FIRST_VALUES 3

/* The %s conversion needs a real string, so a null name or unit is printed as "(none)" instead. */
static const char* text(const char* s) {
    return s ? s : "(none)";
}

/* Prints a sample count and the first values of a channel read by fill. */
static void print_samples(int count, int (*fill)(int, int, double*, double*, int), int handle, int channel) {
    double* t;
    double* v;
    int got, i;
    printf(" samples %d", count);
    /* Nothing to read for zero or less; a negative count cast to size_t below would ask malloc for
       a huge block. */
    if (count <= 0) {
        printf("\n");
        return;
    }
    t = malloc(sizeof(double) * (size_t)count);
    v = malloc(sizeof(double) * (size_t)count);
    /* One of the two allocations may have succeeded; free accepts null, so both are released
       without checking which. */
    if (!t || !v) {
        free(t);
        free(v);
        printf(" (out of memory)\n");
        return;
    }
    /* The loop is bounded by got, not count, so only slots that fill reports as filled are
       printed: 500 delivered prints 3, 2 delivered prints 2. */
    got = fill(handle, channel, t, v, count);
    for (i = 0; i < got && i < FIRST_VALUES; ++i) printf("  [%.3f s] %g", t[i], v[i]);
    printf("\n");
    free(t);
    free(v);
}

int main(int argc, char** argv) {
    int h, n, i;
    const struct tm* when;

    printf("libTelvano build %s %s\n", get_library_date(), get_library_time());
    if (argc < 2) {
        printf("usage: %s session-file\n", argv[0]);
        return 0;
    }
    h = open_file(argv[1]);
    /* Usable handles are positive; zero and negative results both count as failure. */
    if (h <= 0) {
        fprintf(stderr, "cannot open %s (result %d)\n", argv[1], h);
        return 1;
    }
    printf("file: %s (handle %d)\n", argv[1], h);
    printf("vehicle: %s\n", text(get_vehicle_name(h)));
    printf("track: %s\n", text(get_track_name(h)));
    printf("racer: %s\n", text(get_racer_name(h)));
    printf("championship: %s\n", text(get_championship_name(h)));
    printf("venue type: %s\n", text(get_venue_type_name(h)));
    when = get_date_and_time(h);
    /* The date line is left out on null. tm_year counts from 1900 and tm_mon from 0, so 124 and 0
       print as 2024-01. */
    if (when)
        printf("date: %04d-%02d-%02d %02d:%02d:%02d\n", when->tm_year + 1900, when->tm_mon + 1, when->tm_mday,
               when->tm_hour, when->tm_min, when->tm_sec);

    n = get_laps_count(h);
    printf("laps: %d\n", n);
    for (i = 0; i < n; ++i) {
        double start = 0.0, duration = 0.0;
        /* Only a result of 1 lists the lap; on another result the lap is left out and the loop
           goes on. */
        if (get_lap_info(h, i, &start, &duration) == 1)
            printf("  lap %d: start %.3f s, duration %.3f s\n", i, start, duration);
    }

    n = get_channels_count(h);
    printf("channels: %d\n", n);
    for (i = 0; i < n; ++i) {
        printf("  %s [%s]", text(get_channel_name(h, i)), text(get_channel_units(h, i)));
        print_samples(get_channel_samples_count(h, i), get_channel_samples, h, i);
    }

    n = get_GPS_channels_count(h);
    /* A negative count is shown as 0; the loop needs no such guard, since it does not run for a
       negative n. */
    printf("GPS channels: %d\n", n < 0 ? 0 : n);
    for (i = 0; i < n; ++i) {
        printf("  %s [%s]", text(get_GPS_channel_name(h, i)), text(get_GPS_channel_units(h, i)));
        print_samples(get_GPS_channel_samples_count(h, i), get_GPS_channel_samples, h, i);
    }

    n = get_GPS_raw_channels_count(h);
    printf("raw GPS channels: %d\n", n < 0 ? 0 : n);
    for (i = 0; i < n; ++i) {
        printf("  %s [%s]", text(get_GPS_raw_channel_name(h, i)), text(get_GPS_raw_channel_units(h, i)));
        print_samples(get_GPS_raw_channel_samples_count(h, i), get_GPS_raw_channel_samples, h, i);
    }

    close_file_i(h);
    return 0;
}
