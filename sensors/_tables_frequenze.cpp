// Sampling-frequency rows: code column, rate in Hz, interval in ms. A row is selected by its
// position; the code column is not read.
#include "_tables_sensori.h"

// clang-format off
const SRigaFrequenza kFrequenze[] = {
    {0, 1, 1000},
    {1, 2, 500},
    {2, 10, 100},
    {3, 20, 50},
    {4, 50, 20},
    {5, 100, 10},
    {6, 200, 5},
    {7, 500, 2},
    {8, 1000, 1},
    {9, 5, 200},
    {10, 0, 32000},
    {11, 4, 250},
    {12, 8, 125},
    {102, 10, 100},
    {110, 0, 32000},
};
// clang-format on
const unsigned kNumFrequenze = sizeof(kFrequenze) / sizeof(kFrequenze[0]);
