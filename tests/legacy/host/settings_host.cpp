// Test host: opens the file named by its argument through open_file and
// prints each channel as a line "name<TAB>value value ...".
#include <cstdio>
#include <vector>

#include "Telvano.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const int h = open_file(argv[1]);
    if (h <= 0) return 1;
    const int n = get_channels_count(h);
    for (int i = 0; i < n; ++i) {
        const int k = get_channel_samples_count(h, i);
        std::vector<double> t(k > 0 ? k : 1), v(t.size());
        const int got = k > 0 ? get_channel_samples(h, i, t.data(), v.data(), k) : 0;
        std::printf("%s\t", get_channel_name(h, i));
        for (int j = 0; j < got; ++j) std::printf("%s%.9g", j ? " " : "", v[j]);
        std::printf("\n");
    }
    close_file_i(h);
    return 0;
}
