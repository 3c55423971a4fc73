// Base-unit codes and their texts.
#include "_tables_sensori.h"

// Gives each base-unit code its display text. Codes rise but leave gaps, so a row's position is
// not its code: code 20 sits in the third row. Texts repeat, "km/h" under 30 and 34, "in" under
// 103 and 240, so a text alone cannot give back its code.
const SRigaStringaUnita kStringheUnita[] = {
    {10, "Hz"},       {11, "kHz"},    {20, "C"},       {21, "F"},      {30, "km/h"},     {31, "m/s"},
    {32, "mph"},      {33, "cm/s"},   {34, "km/h"},    {35, "ft/s"},   {40, "bar"},      {41, "mbar"},
    {42, "kPa"},      {43, "psi"},    {44, "kg/cm^2"}, {45, "mmHg"},   {46, "inHg"},     {50, "g"},
    {51, "m/s^2"},    {52, "Neg g"},  {60, "s"},       {61, "ms"},     {62, "us"},       {63, "min"},
    {70, "deg"},      {71, "rad"},    {80, "%"},       {90, "#"},      {100, "km"},      {101, "m"},
    {102, "mm"},      {103, "in"},    {104, "ft"},     {105, "mi"},    {106, "cm"},      {110, "V"},
    {111, "mV"},      {120, "deg/s"}, {121, "rad/s"},  {122, "rpm"},   {123, "rpm/100"}, {124, "rps"},
    {125, "deg/ms"},  {126, "krpm"},  {127, "min/km"}, {128, "m/min"}, {130, "A/F"},     {131, "lambda"},
    {140, "kW"},      {141, "W"},     {142, "hp"},     {143, "cv"},    {171, "Nm"},      {180, "l"},
    {182, "gal"},     {190, "A"},     {200, "gal/h"},  {201, "mgal"},  {202, "ml"},      {203, "L/h"},
    {204, "L/100km"}, {240, "in"},    {250, "_"},      {254, ""},
};
// Taken from the array itself, so a new row is counted without further edits.
const unsigned kNumStringheUnita = sizeof(kStringheUnita) / sizeof(kStringheUnita[0]);
