// Sensor code -> category of a measure whose raw data is rebuilt from its values.
#include "_tables_sensori.h"

const SRigaCategoria kCategorie[] = {
    {7, 1},  {8, 1},  {10, 1}, {11, 1}, {12, 1},   {17, 1}, {18, 1}, {30, 1}, {42, 1}, {45, 1}, {46, 1},
    {55, 1}, {58, 1}, {59, 1}, {60, 1}, {61, 1},   {68, 1}, {70, 1}, {75, 1}, {76, 1}, {78, 1}, {79, 1},
    {81, 1}, {82, 1}, {83, 1}, {84, 1}, {85, 1},   {86, 1}, {87, 1}, {88, 1}, {90, 1}, {91, 1}, {92, 1},
    {94, 1}, {95, 1}, {96, 1}, {97, 1}, {1000, 1}, {5, 2},  {1, 3},  {38, 3}, {93, 3}, {0, 4},  {67, 5},
    {52, 6}, {53, 6}, {72, 6}, {73, 6}, {74, 6},   {89, 6}, {77, 7},
};
const unsigned kNumCategorie = sizeof(kCategorie) / sizeof(kCategorie[0]);
