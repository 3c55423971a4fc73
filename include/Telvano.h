/* libTelvano: reader of motorsport data-logger session files.
 * Plain C interface; usable from C and C++.
 *
 * A host opens a file by path and receives a handle (> 0), asks for counts,
 * names and samples by index, and finally closes the handle. Sample arrays
 * belong to the host; returned texts and the date record belong to the
 * library and stay valid until the file is closed. Times are seconds on the
 * file's common time line, whose 0 is the earliest time in the file.
 * Failures are reported by negative results or null pointers. */
#ifndef TELVANO_H
#define TELVANO_H

#include <time.h>

#if defined(__GNUC__)
#define TELVANO_API __attribute__((visibility("default")))
#else
#define TELVANO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Build stamp of the library. */
TELVANO_API const char* get_library_date(void);
TELVANO_API const char* get_library_time(void);

/* Opening and closing.
 * open_file: the handle (> 0; the same handle when the path is already open),
 * 0 when the file was rejected, -2 no parser for the path, -3 to -5 internal
 * failures. close_file_i: the handle, or -1 for an unknown handle.
 * close_file_n: the handle of the open file with that path, or -2. */
TELVANO_API int open_file(const char* path);
TELVANO_API int close_file_n(const char* path);
TELVANO_API int close_file_i(int handle);

/* Identity texts and date; null for an unknown handle. */
TELVANO_API const char* get_vehicle_name(int handle);
TELVANO_API const char* get_track_name(int handle);
TELVANO_API const char* get_racer_name(int handle);
TELVANO_API const char* get_championship_name(int handle);
TELVANO_API const char* get_venue_type_name(int handle);
TELVANO_API const struct tm* get_date_and_time(int handle);

/* Laps over all sessions, indexed from 0. get_lap_info writes the lap's start
 * and duration in seconds and returns 1, or 0 when there is no such lap. */
TELVANO_API int get_laps_count(int handle);
TELVANO_API int get_lap_info(int handle, int lap, double* start, double* duration);

/* Channels. The copy functions need n equal to the matching count. */
TELVANO_API int get_channels_count(int handle);
TELVANO_API const char* get_channel_name(int handle, int channel);
TELVANO_API const char* get_channel_units(int handle, int channel);
TELVANO_API int get_channel_samples_count(int handle, int channel);
TELVANO_API int get_channel_samples(int handle, int channel, double* times, double* values, int n);
TELVANO_API int get_lap_channel_samples_count(int handle, int lap, int channel);
TELVANO_API int get_lap_channel_samples(int handle, int lap, int channel, double* times, double* values,
                                        int n);

/* Derived GPS channels, resampled every 10 ms. get_GPS_channels_count
 * computes them and must come first. The copies write at most n samples. */
TELVANO_API int get_GPS_channels_count(int handle);
TELVANO_API const char* get_GPS_channel_name(int handle, int channel);
TELVANO_API const char* get_GPS_channel_units(int handle, int channel);
TELVANO_API int get_GPS_channel_samples_count(int handle, int channel);
TELVANO_API int get_GPS_channel_samples(int handle, int channel, double* times, double* values, int n);
TELVANO_API int get_lap_GPS_channel_samples_count(int handle, int lap, int channel);
TELVANO_API int get_lap_GPS_channel_samples(int handle, int lap, int channel, double* times, double* values,
                                            int n);

/* Raw GPS channels (nine fields of the GPS solutions).
 * get_GPS_raw_channels_count reads them and must come first. */
TELVANO_API int get_GPS_raw_channels_count(int handle);
TELVANO_API const char* get_GPS_raw_channel_name(int handle, int channel);
TELVANO_API const char* get_GPS_raw_channel_units(int handle, int channel);
TELVANO_API int get_GPS_raw_channel_samples_count(int handle, int channel);
TELVANO_API int get_GPS_raw_channel_samples(int handle, int channel, double* times, double* values, int n);
TELVANO_API int get_lap_GPS_raw_channel_samples_count(int handle, int lap, int channel);
TELVANO_API int get_lap_GPS_raw_channel_samples(int handle, int lap, int channel, double* times,
                                                double* values, int n);

#ifdef __cplusplus
}
#endif

#endif /* TELVANO_H */
