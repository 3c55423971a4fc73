// Calibration curves of the sensor formulas (input -> output) and the rpm pulse factors.
#include "_tables_sensori.h"

// clang-format off
const int TABFeKo_a[15][2] = {
    {0, 0},
    {132, 40},
    {268, 80},
    {403, 120},
    {667, 200},
    {1000, 300},
    {1343, 400},
    {1691, 500},
    {2040, 600},
    {2386, 700},
    {2726, 800},
    {3058, 900},
    {3381, 1000},
    {4001, 1200},
    {4293, 1300},
};
// clang-format on

// clang-format off
const int TH20Clio_a[12][2] = {
    {2071, 12},
    {1716, 21},
    {1392, 31},
    {1103, 41},
    {848, 51},
    {655, 61},
    {511, 70},
    {389, 80},
    {338, 85},
    {289, 91},
    {263, 95},
    {241, 100},
};
// clang-format on

// clang-format off
const int TH20F2000DPS_a[15][2] = {
    {2200, 14},
    {1952, 20},
    {1730, 25},
    {1513, 30},
    {1147, 40},
    {999, 45},
    {856, 50},
    {742, 55},
    {634, 60},
    {548, 65},
    {471, 70},
    {409, 75},
    {353, 80},
    {309, 85},
    {268, 90},
};
// clang-format on

// clang-format off
const int TH20F2000QEL_a[15][2] = {
    {1320, 14},
    {1171, 20},
    {1038, 25},
    {908, 30},
    {688, 40},
    {599, 45},
    {513, 50},
    {445, 55},
    {380, 60},
    {329, 65},
    {282, 70},
    {245, 75},
    {212, 80},
    {185, 85},
    {161, 90},
};
// clang-format on

// clang-format off
const int TAirF2000_a[10][2] = {
    {2634, 0},
    {2195, 10},
    {1767, 20},
    {1568, 25},
    {1383, 30},
    {1062, 40},
    {806, 50},
    {608, 60},
    {460, 70},
    {350, 80},
};
// clang-format on

// clang-format off
const int POilRenault_a[6][2] = {
    {1148, 0},
    {1673, 20},
    {2122, 40},
    {2572, 60},
    {2959, 80},
    {3321, 100},
};
// clang-format on

// clang-format off
const int PAirRenault_a[2][2] = {
    {1911, 544},
    {4058, 1039},
};
// clang-format on

// clang-format off
const int PresAirbox_a[2][2] = {
    {647, -70},
    {3891, 70},
};
// clang-format on

// clang-format off
const int PresAirbox_b[2][2] = {
    {724, -70},
    {3620, 70},
};
// clang-format on

// clang-format off
const int TH2OSuzSupSport_a[12][2] = {
    {3136, 0},
    {2989, 10},
    {2817, 20},
    {2579, 30},
    {2285, 40},
    {1990, 50},
    {1695, 60},
    {1399, 70},
    {1154, 80},
    {927, 90},
    {747, 100},
    {675, 104},
};
// clang-format on

// clang-format off
const float kFattoriImpulsi[7] = {
    1,
    2,
    3,
    4,
    6,
    0.5f,
    5,
};
// clang-format on
