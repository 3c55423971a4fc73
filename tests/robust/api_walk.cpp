/*
 * Walks every group of the library's read functions on one open handle and records broken promises
 * as text instead of stopping at the first one, so it suits damaged input as well as good files.
 * WalkHandle runs a Walker that reads the identity texts, then the laps, channels, derived GPS and
 * raw GPS. The order matters: the lap ranges gathered early drive the later lap reads, and the raw
 * GPS step compares itself with the derived GPS result. Limits from the caller bound what is
 * allocated and how many lap and channel pairs are copied. The handle stays open until
 * CloseAndCheck closes it.
 */
#include "api_walk.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sstream>

#include "Telvano.h"

namespace {

// Fills output arrays before a call. It is exact in binary, so it can be compared with ==, and it
// is negative, so a time that was counted but never written also fails CheckTimes.
const double kUntouched = -12345.25;

// Keeps references to the limits and the result, so both must outlive it. Violations, counts and
// sample totals go straight into the caller's result.
class Walker {
  public:
    Walker(int handle, const ApiWalkLimits& limits, ApiWalkResult& result)
        : h(handle), lim(limits), r(result) {}

    void Run() {
        Identity();
        Laps();
        Channels();
        Gps();
        RawGps();
    }

  private:
    int h;
    const ApiWalkLimits& lim;
    ApiWalkResult& r;
    // Start and duration by lap number. Laps adds an entry for each lap, even a refused one, so
    // that the index stays the lap number.
    std::vector<std::pair<double, double>> lapRanges;

    // Joins its arguments into one message with a fold over the stream operator, so callers can
    // mix texts and numbers.
    template <typename... T>
    void Fail(const T&... parts) {
        std::ostringstream os;
        (os << ... << parts);
        // Past 50 entries further messages are dropped, since one damaged table can break the same
        // rule for thousands of samples or channels.
        if (r.violations.size() < 50) r.violations.push_back(os.str());
    }

    // Whether to copy a count; a count above `allowed` (maxSamples unless
    // given) is a violation.
    bool Allocatable(long long n, const char* what, int index, long long allowed = -1) {
        // Callers rule out negative counts first, as one would pass here. With the default of -1
        // any count above maxSamples is a violation; with a larger `allowed` the counts in between
        // are skipped without one.
        if (n <= lim.maxSamples) return true;
        if (n <= allowed) return false;
        Fail(what, " ", index, ": ", n, " samples, more than a damaged small file can hold");
        return false;
    }

    // Times must be finite, not before the time line's 0 and within reach of
    // a logger clock.
    void CheckTimes(const std::vector<double>& t, int n, const char* what, int index) {
        // The caller keeps n within the array by passing the smaller of the reported and the
        // requested count. A negative n checks nothing.
        for (int i = 0; i < n; ++i) {
            // No logger clock reaches 1e10 s: a time beyond it is a wrapped subtraction.
            if (!std::isfinite(t[i]) || t[i] < 0 || t[i] > 1e10) {
                // One message per channel is enough, so the first bad time ends the check.
                Fail(what, " ", index, ": sample ", i, " has time ", t[i]);
                return;
            }
        }
    }

    void CheckUntouched(const std::vector<double>& a, const char* what, int index) {
        for (double v : a) {
            // A NaN written by the call is caught too, because it compares unequal to everything.
            if (v != kUntouched) {
                Fail(what, " ", index, ": a refused copy wrote into the host's array");
                return;
            }
        }
    }

    void Identity() {
        using NameFn = const char* (*)(int);
        const NameFn fns[] = {get_vehicle_name, get_track_name, get_racer_name, get_championship_name,
                              get_venue_type_name};
        // Measuring the length reads each text up to its terminator, so a bad pointer or a missing
        // terminator has a chance to show.
        for (NameFn f : fns) {
            const char* s = f(h);
            if (s == nullptr)
                Fail("an identity text is null for an open handle");
            else
                (void)std::strlen(s);
        }
        const struct tm* tm = get_date_and_time(h);
        if (tm == nullptr) {
            Fail("get_date_and_time is null for an open handle");
        } else {
            // The volatile sum forces the compiler to keep the field reads, which would otherwise
            // be dropped as unused.
            volatile int sum = tm->tm_year + tm->tm_mon + tm->tm_mday + tm->tm_hour + tm->tm_min + tm->tm_sec;
            (void)sum;
        }
    }

    void Laps() {
        const int laps = get_laps_count(h);
        r.laps = laps;
        if (laps < 0) {
            Fail("get_laps_count ", laps);
            return;
        }
        for (int i = 0; i < laps; ++i) {
            double start = kUntouched, dur = kUntouched;
            const int res = get_lap_info(h, i, &start, &dur);
            if (res != 1) {
                Fail("get_lap_info ", i, " of ", laps, " gives ", res);
                // The empty range stands for the refused lap. Samples later reported for that lap
                // must then lie within a microsecond of 0.
                lapRanges.emplace_back(0, 0);
                continue;
            }
            if (!std::isfinite(start) || start < 0 || !std::isfinite(dur) || dur < 0)
                Fail("lap ", i, ": start ", start, " duration ", dur);
            lapRanges.emplace_back(start, dur);
        }
        // The index equal to the count is the first one outside. The call must give 0 and leave
        // both values as they were.
        double start = kUntouched, dur = kUntouched;
        if (get_lap_info(h, laps, &start, &dur) != 0 || start != kUntouched || dur != kUntouched)
            Fail("get_lap_info past the last lap");
        // Index -1 is not an error here: it must give 1 when there is at least one lap and 0 when
        // there is none.
        const int first = get_lap_info(h, -1, &start, &dur);
        if (first != (laps > 0 ? 1 : 0)) Fail("get_lap_info -1 gives ", first);
    }

    void Channels() {
        const int n = get_channels_count(h);
        r.channels = n;
        if (n < 0) {
            Fail("get_channels_count ", n);
            return;
        }
        // -1 marks a channel whose count was refused; the lap step below then has no upper bound
        // to compare with.
        std::vector<long long> counts(static_cast<size_t>(n), -1);
        for (int c = 0; c < n; ++c) {
            if (get_channel_name(h, c) == nullptr) Fail("channel ", c, " has no name");
            if (get_channel_units(h, c) == nullptr) Fail("channel ", c, " has no unit text");
            const int cnt = get_channel_samples_count(h, c);
            if (cnt < 0) {
                Fail("channel ", c, " count ", cnt);
                continue;
            }
            // Stored before the size check, so a channel too large to copy still bounds its lap
            // counts.
            counts[c] = cnt;
            if (!Allocatable(cnt, "channel", c)) continue;
            // One more than the count: refused, nothing written.
            std::vector<double> t(static_cast<size_t>(cnt) + 1, kUntouched), v(t);
            // The arrays do have the extra place, so a library that wrongly accepts the request
            // stays inside them and is reported instead of crashing the walk.
            if (get_channel_samples(h, c, t.data(), v.data(), cnt + 1) != 0) Fail("channel ", c, " n+1 copy");
            CheckUntouched(t, "channel", c);
            // Now exactly the count, so that writing one sample too many leaves the allocation,
            // where a memory checker can see it.
            t.assign(static_cast<size_t>(cnt), kUntouched);
            v.assign(static_cast<size_t>(cnt), kUntouched);
            const int got = get_channel_samples(h, c, t.data(), v.data(), cnt);
            if (got != cnt) Fail("channel ", c, " copy gives ", got, " of ", cnt);
            CheckTimes(t, std::min(got, cnt), "channel", c);
            // A negative result is an error code and must not lower the total.
            r.samples += std::max(got, 0);
        }
        if (get_channel_name(h, n) != nullptr || get_channel_name(h, -1) != nullptr)
            Fail("a channel name outside the channel range");
        // Outside the range the count is -3 for the whole run, while the lap function below
        // answers -2 for the same index.
        if (get_channel_samples_count(h, n) != -3) Fail("count of a channel outside the range");

        // Lap functions.
        const int laps = static_cast<int>(lapRanges.size());
        const int noLap = get_lap_channel_samples_count(h, laps, 0);
        // With laps present the index past the last one must give -1; in a file without laps 0 is
        // accepted as well.
        if (laps > 0 ? noLap != -1 : (noLap != 0 && noLap != -1)) Fail("lap count past the last lap ", noLap);
        int pairs = 0;
        // The pair limit covers all laps together, not each lap. With 20 channels and a limit of
        // 50, laps 0 and 1 are read in full, lap 2 up to channel 9, and later laps not at all.
        for (int l = 0; l < laps && pairs < lim.maxLapPairs; ++l) {
            const double from = lapRanges[l].first, to = from + lapRanges[l].second;
            for (int c = 0; c < n && pairs < lim.maxLapPairs; ++c, ++pairs) {
                const int cnt = get_lap_channel_samples_count(h, l, c);
                // A lap is a part of the run, so it cannot hold more samples than the whole
                // channel.
                if (cnt < 0 || (counts[c] >= 0 && cnt > counts[c])) {
                    Fail("lap ", l, " channel ", c, " count ", cnt);
                    continue;
                }
                if (!Allocatable(cnt, "lap channel", c)) continue;
                std::vector<double> t(static_cast<size_t>(cnt), kUntouched), v(t);
                const int got = get_lap_channel_samples(h, l, c, t.data(), v.data(), cnt);
                if (got != cnt) Fail("lap ", l, " channel ", c, " copy gives ", got, " of ", cnt);
                for (int i = 0; i < std::min(got, cnt); ++i) {
                    // Start included, end excluded, with a microsecond of slack for rounding.
                    // Written as a negated condition so that a NaN time fails too.
                    if (!(t[i] >= from - 1e-6 && t[i] < to + 1e-6)) {
                        Fail("lap ", l, " channel ", c, ": time ", t[i], " outside [", from, ", ", to, ")");
                        break;
                    }
                }
                r.samples += std::max(got, 0);
            }
            if (get_lap_channel_samples_count(h, l, n) != -2) Fail("lap ", l, ": count of a missing channel");
        }
    }

    void Gps() {
        // The raw trace is looked at first because its length tells how large the derived grid
        // would be. Beyond the limit the derived functions are not called, and kNotAsked tells
        // RawGps to leave out its comparison.
        if (lim.maxGpsGridBuilt < lim.maxGpsSamples && RawTraceReachesPast(lim.maxGpsGridBuilt)) {
            r.gpsChannels = ApiWalkResult::kNotAsked;
            return;
        }
        const int g = get_GPS_channels_count(h);
        r.gpsChannels = g;
        // -3 means that there is no trace. The name must then be null and the count -2, which
        // differs from the -3 for a wrong index when a trace exists.
        if (g == -3) {
            if (get_GPS_channel_name(h, 0) != nullptr || get_GPS_channel_samples_count(h, 0) != -2)
                Fail("GPS channel read without a GPS trace");
            return;
        }
        if (g < 0) {
            Fail("get_GPS_channels_count ", g);
            return;
        }
        for (int c = 0; c < g; ++c) {
            if (get_GPS_channel_name(h, c) == nullptr) Fail("GPS channel ", c, " has no name");
            if (get_GPS_channel_units(h, c) == nullptr) Fail("GPS channel ", c, " has no unit text");
            const int cnt = get_GPS_channel_samples_count(h, c);
            if (cnt < 0) {
                Fail("GPS channel ", c, " count ", cnt);
                continue;
            }
            // Derived channels lie on a time grid, so a small file with a late last time can
            // rightly have more samples than maxSamples. Such a channel is not copied, but it is
            // no violation up to maxGpsSamples.
            if (!Allocatable(cnt, "GPS channel", c, lim.maxGpsSamples)) continue;
            std::vector<double> t(static_cast<size_t>(cnt), kUntouched), v(t);
            const int got = get_GPS_channel_samples(h, c, t.data(), v.data(), cnt);
            if (got != cnt) Fail("GPS channel ", c, " copy gives ", got, " of ", cnt);
            CheckTimes(t, std::min(got, cnt), "GPS channel", c);
            r.samples += std::max(got, 0);
        }
        if (get_GPS_channel_name(h, g) != nullptr || get_GPS_channel_samples_count(h, g) != -3)
            Fail("a GPS channel outside the range");
        double t0 = kUntouched, v0 = kUntouched;
        // The copy function has its own code for a wrong index, -4, where the count gives -3.
        if (get_GPS_channel_samples(h, g, &t0, &v0, 1) != -4) Fail("copy of a GPS channel outside the range");

        int pairs = 0;
        for (int l = 0; l < static_cast<int>(lapRanges.size()) && pairs < lim.maxLapPairs; ++l) {
            for (int c = 0; c < g && pairs < lim.maxLapPairs; ++c, ++pairs) {
                const int cnt = get_lap_GPS_channel_samples_count(h, l, c);
                if (cnt < 0) {
                    Fail("lap ", l, " GPS channel ", c, " count ", cnt);
                    continue;
                }
                if (!Allocatable(cnt, "lap GPS channel", c, lim.maxGpsSamples)) continue;
                std::vector<double> t(static_cast<size_t>(cnt), kUntouched), v(t);
                const int got = get_lap_GPS_channel_samples(h, l, c, t.data(), v.data(), cnt);
                if (got != cnt) Fail("lap ", l, " GPS channel ", c, " copy gives ", got, " of ", cnt);
                r.samples += std::max(got, 0);
            }
        }
    }

    // Whether the raw trace's last time lies past `points` of the 10 ms grid.
    bool RawTraceReachesPast(long long points) {
        // Whatever keeps the trace from being read gives false, so the caller carries on as with a
        // short trace and the regular checks report the fault.
        if (get_GPS_raw_channels_count(h) != 9) return false;
        const int cnt = get_GPS_raw_channel_samples_count(h, 0);
        // An empty trace has to leave here, since the search for the largest time below needs at
        // least one element.
        if (cnt <= 0 || cnt > lim.maxSamples) return false;
        std::vector<double> t(static_cast<size_t>(cnt), kUntouched), v(t);
        if (get_GPS_raw_channel_samples(h, 0, t.data(), v.data(), cnt) != cnt) return false;
        // The largest time is searched for, not taken from the end, because a damaged file may
        // hold times out of order.
        const double last = *std::max_element(t.begin(), t.end());
        // Times are in seconds and the grid starts at 0, hence the added point: a last time of
        // 12.345 gives floor(1234.5) + 1 = 1235 points.
        return std::floor(last * 100.0) + 1 > static_cast<double>(points);
    }

    // Has to run after Gps, whose channel count it compares with its own. Both sides must agree on
    // whether a trace exists.
    void RawGps() {
        const int rc = get_GPS_raw_channels_count(h);
        r.rawChannels = rc;
        // Only the derived channels' grid has a bound: a trace reaching past
        // it has raw channels alone.
        if (r.gpsChannels != ApiWalkResult::kNotAsked && (rc == -3) != (r.gpsChannels == -3) &&
            !(rc == 9 && RawTraceReachesPast(lim.maxGpsSamples)))
            Fail("derived and raw GPS disagree on the trace: ", r.gpsChannels, " and ", rc);
        if (rc == -3) return;
        if (rc != 9) {
            Fail("get_GPS_raw_channels_count ", rc);
            return;
        }
        const int cnt = get_GPS_raw_channel_samples_count(h, 0);
        if (cnt == -2) return;  // no good solution
        if (cnt < 0) {
            Fail("raw GPS count ", cnt);
            return;
        }
        // This check also covers the lap copies further down, as their counts are held to at most
        // cnt.
        if (!Allocatable(cnt, "raw GPS channel", 0)) return;
        for (int c = 0; c < 9; ++c) {
            if (get_GPS_raw_channel_name(h, c) == nullptr || get_GPS_raw_channel_units(h, c) == nullptr)
                Fail("raw GPS channel ", c, " has no name or unit");
            // All nine channels come from the same trace, so channel 0 sets the count for each of
            // them.
            if (get_GPS_raw_channel_samples_count(h, c) != cnt) Fail("raw GPS channel ", c, " count differs");
            std::vector<double> t(static_cast<size_t>(cnt), kUntouched), v(t);
            const int got = get_GPS_raw_channel_samples(h, c, t.data(), v.data(), cnt);
            if (got != cnt) Fail("raw GPS channel ", c, " copy gives ", got, " of ", cnt);
            CheckTimes(t, std::min(got, cnt), "raw GPS channel", c);
            r.samples += std::max(got, 0);
        }
        if (get_GPS_raw_channel_name(h, 9) != nullptr || get_GPS_raw_channel_name(h, -1) != nullptr)
            Fail("a raw GPS name outside 0 to 8");
        int pairs = 0;
        for (int l = 0; l < static_cast<int>(lapRanges.size()) && pairs < lim.maxLapPairs; ++l) {
            // Asked for channel 0 and used for the copies of all nine. A lap refused here uses up
            // none of the pair limit.
            const int lc = get_lap_GPS_raw_channel_samples_count(h, l, 0);
            if (lc < 0 || lc > cnt) {
                Fail("lap ", l, " raw GPS count ", lc);
                continue;
            }
            for (int c = 0; c < 9 && pairs < lim.maxLapPairs; ++c, ++pairs) {
                // A lap without samples leaves the arrays empty, so the call may get null pointers
                // with a count of 0 and has to answer 0.
                std::vector<double> t(static_cast<size_t>(lc), kUntouched), v(t);
                const int got = get_lap_GPS_raw_channel_samples(h, l, c, t.data(), v.data(), lc);
                if (got != lc) Fail("lap ", l, " raw GPS channel ", c, " copy gives ", got, " of ", lc);
                r.samples += std::max(got, 0);
            }
        }
    }
};

}  // namespace

// Leaves the handle open, so the caller can walk it again or pass it on to CloseAndCheck. The
// Walker is gone before the result is returned, so its references do not outlast their targets.
ApiWalkResult WalkHandle(int handle, const ApiWalkLimits& limits) {
    ApiWalkResult result;
    Walker(handle, limits, result).Run();
    return result;
}

// A successful close gives back the handle itself. The second call must give -1, which shows that
// the handle was really released. Its messages are added directly and so are not held to the limit
// of 50.
void CloseAndCheck(int handle, ApiWalkResult& result) {
    const int closed = close_file_i(handle);
    if (closed != handle) result.violations.push_back("close_file_i gives " + std::to_string(closed));
    const int again = close_file_i(handle);
    if (again != -1) result.violations.push_back("a second close_file_i gives " + std::to_string(again));
}

// A folder that cannot be opened gives an empty list, just like an empty folder, so callers cannot
// tell the two apart.
std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr) return names;
    while (dirent* e = readdir(d)) {
        // Copied at once, because the next readdir may overwrite the entry.
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    // readdir promises no order; sorting lets two listings be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}
