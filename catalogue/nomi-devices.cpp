/*
 * Translates numeric device codes into display names and firmware model identifiers, and tells
 * which codes count as current loggers. It rests on three constant tables that are maintained
 * separately: being in one of them says nothing about the others. Lookups by code into the two
 * name tables go through one linear search, while the validity test and the search from text back
 * to code run their own loops. No state is kept between calls, so the functions can be called in
 * any order.
 */
#include "nomi-devices.h"

#include "log.h"

namespace {

// Row shared by the display-name and firmware-model tables, which lets a single search function
// serve both.
struct SNomeDevice {
    u32 codice;
    // Points to a string literal, which lives as long as the program, so rows are never freed.
    const char* nome;
};

// Codes 1, 2 and 3 share one name.
const SNomeDevice nomi_devices[] = {
    {1, "Device 1-3"},       {2, "Device 1-3"},       {3, "Device 1-3"},       {4, "Device 4"},
    {5, "Device 5"},         {6, "Device 6"},         {7, "Device 7"},         {9, "Device 9"},
    {10, "Device 10"},       {11, "Device 11"},       {12, "Device 12"},       {13, "Device 13"},
    {14, "Device 14"},       {15, "Device 15"},       {16, "Device 16"},       {17, "Device 17"},
    {18, "Device 18"},       {19, "Device 19"},       {20, "Device 20"},       {21, "Device 21"},
    {22, "Device 22"},       {23, "Device 23"},       {24, "Device 24"},       {25, "Device 25"},
    {27, "Device 27"},       {28, "Device 28"},       {29, "Device 29"},       {33, "Device 33"},
    {34, "Device 34"},       {35, "Device 35"},       {36, "Device 36"},       {37, "Device 37"},
    {38, "Device 38"},       {41, "Device 41"},       {42, "Device 42"},       {43, "Device 43"},
    {44, "Device 44"},       {45, "Device 45"},       {46, "Device 46"},       {48, "Device 48"},
    {49, "Device 49"},       {50, "Device 50"},       {51, "Device 51"},       {52, "Device 52"},
    {54, "Device 54"},       {56, "Device 56"},       {57, "Device 57"},       {58, "Device 58"},
    {59, "Device 59"},       {60, "Device 60"},       {61, "Device 61"},       {62, "Device 62"},
    {63, "Device 63"},       {64, "Device 64"},       {65, "Device 65"},       {70, "Device 70"},
    {71, "Device 71"},       {101, "Device 101"},     {102, "Device 102"},     {103, "Device 103"},
    {104, "Device 104"},     {105, "Device 105"},     {106, "Device 106"},     {107, "Device 107"},
    {111, "Device 111"},     {112, "Device 112"},     {301, "Device 301"},     {302, "Device 302"},
    {311, "Device 311"},     {312, "Device 312"},     {313, "Device 313"},     {314, "Device 314"},
    {315, "Device 315"},     {316, "Device 316"},     {317, "Device 317"},     {318, "Device 318"},
    {320, "Device 320"},     {321, "Device 321"},     {398, "Device 398"},     {399, "Device 399"},
    {401, "Device 401"},     {410, "Device 410"},     {420, "Device 420"},     {421, "Device 421"},
    {430, "Device 430"},     {431, "Device 431"},     {432, "Device 432"},     {440, "Device 440"},
    {450, "Device 450"},     {451, "Device 451"},     {452, "Device 452"},     {453, "Device 453"},
    {454, "Device 454"},     {455, "Device 455"},     {460, "Device 460"},     {470, "Device 470"},
    {471, "Device 471"},     {472, "Device 472"},     {480, "Device 480"},     {481, "Device 481"},
    {500, "Device 500"},     {510, "Device 510"},     {511, "Device 511"},     {520, "Device 520"},
    {590, "Device 590"},     {600, "Device 600"},     {601, "Device 601"},     {604, "Device 604"},
    {610, "Device 610"},     {800, "Device 800"},     {1052, "Device 1052"},   {2002, "Device 2002"},
    {2003, "Device 2003"},   {2006, "Device 2006"},   {2008, "Device 2008"},   {2010, "Device 2010"},
    {2011, "Device 2011"},   {2012, "Device 2012"},   {2013, "Device 2013"},   {2014, "Device 2014"},
    {2015, "Device 2015"},   {2016, "Device 2016"},   {2017, "Device 2017"},   {2018, "Device 2018"},
    {2019, "Device 2019"},   {2021, "Device 2021"},   {2022, "Device 2022"},   {2023, "Device 2023"},
    {2024, "Device 2024"},   {2025, "Device 2025"},   {2026, "Device 2026"},   {2027, "Device 2027"},
    {2028, "Device 2028"},   {2029, "Device 2029"},   {2030, "Device 2030"},   {2031, "Device 2031"},
    {2032, "Device 2032"},   {2100, "Device 2100"},   {2101, "Device 2101"},   {2102, "Device 2102"},
    {2103, "Device 2103"},   {2104, "Device 2104"},   {5000, "Device 5000"},   {5001, "Device 5001"},
    {5002, "Device 5002"},   {5003, "Device 5003"},   {5004, "Device 5004"},   {5005, "Device 5005"},
    {5006, "Device 5006"},   {5007, "Device 5007"},   {5008, "Device 5008"},   {5009, "Device 5009"},
    {10001, "Device 10001"}, {10002, "Device 10002"}, {10003, "Device 10003"}, {10004, "Device 10004"},
    {10005, "Device 10005"}, {10006, "Device 10006"}, {10007, "Device 10007"}, {10008, "Device 10008"},
    {10009, "Device 10009"}, {10010, "Device 10010"}, {10101, "Device 10101"}, {10102, "Device 10102"},
    {10103, "Device 10103"}, {10201, "Device 10201"}, {10202, "Device 10202"}, {10203, "Device 10203"},
    {10204, "Device 10204"}, {10205, "Device 10205"}, {10206, "Device 10206"}, {10207, "Device 10207"},
    {10208, "Device 10208"}, {10209, "Device 10209"}, {10210, "Device 10210"}, {10211, "Device 10211"},
    {10212, "Device 10212"}, {10213, "Device 10213"}, {10214, "Device 10214"}, {10215, "Device 10215"},
    {10216, "Device 10216"}, {10217, "Device 10217"}, {10218, "Device 10218"}, {10219, "Device 10219"},
    {10220, "Device 10220"}, {10221, "Device 10221"}, {10222, "Device 10222"}, {10223, "Device 10223"},
    {10224, "Device 10224"}, {10225, "Device 10225"}, {10226, "Device 10226"}, {10227, "Device 10227"},
    {10228, "Device 10228"}, {10229, "Device 10229"}, {10230, "Device 10230"}, {10231, "Device 10231"},
    {10232, "Device 10232"}, {10233, "Device 10233"}, {10235, "Device 10235"}, {10300, "Device 10300"},
    {10301, "Device 10301"}, {20001, "Device 20001"}, {20018, "Device 20018"}, {20019, "Device 20019"},
    {20020, "Device 20020"},
};

// Kept apart from the names on purpose of lookup: codes 500, 590 and 610 have a display name but
// are not listed here, and 610 even has a firmware model. A new current logger therefore needs a
// row in each table that should know it.
const u32 codici_validi[] = {410, 420, 421,  430,  431,  432,  440,  450,  451,  452,  453,  454,
                             455, 460, 470,  471,  472,  480,  481,  510,  511,  520,  600,  601,
                             604, 800, 5000, 5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009};

// Searched in this order: the identifier shared by 600, 601 and 604 maps back to 600.
const SNomeDevice modelli_fw[] = {
    {410, "fwmodel-410"},   {420, "fwmodel-420"},   {421, "fwmodel-421"},   {430, "fwmodel-430"},
    {431, "fwmodel-431"},   {432, "fwmodel-432"},   {440, "fwmodel-440"},   {450, "fwmodel-450"},
    {451, "fwmodel-451"},   {452, "fwmodel-452"},   {453, "fwmodel-453"},   {454, "fwmodel-454"},
    {455, "fwmodel-455"},   {460, "fwmodel-460"},   {470, "fwmodel-470"},   {471, "fwmodel-471"},
    {472, "fwmodel-472"},   {480, "fwmodel-480"},   {481, "fwmodel-481"},   {510, "fwmodel-510"},
    {511, "fwmodel-511"},   {520, "fwmodel-520"},   {600, "fwmodel-600"},   {601, "fwmodel-600"},
    {604, "fwmodel-600"},   {610, "fwmodel-610"},   {800, "fwmodel-800"},   {5000, "fwmodel-5000"},
    {5001, "fwmodel-5001"}, {5002, "fwmodel-5002"}, {5003, "fwmodel-5003"}, {5004, "fwmodel-5004"},
    {5005, "fwmodel-5005"}, {5006, "fwmodel-5006"}, {5007, "fwmodel-5007"}, {5008, "fwmodel-5008"},
    {5009, "fwmodel-5009"},
};

// Linear scan that returns the first match, so rows need no sorting and an earlier duplicate would
// hide a later one. The argument n counts rows, not bytes. The result points into the constant
// table and must not be freed.
const SNomeDevice* CercaCodice(const SNomeDevice* tab, size_t n, u32 codice) {
    for (size_t i = 0; i < n; ++i)
        if (tab[i].codice == codice) return &tab[i];
    // Null stands for an unknown code; both callers test for it before reading the name.
    return nullptr;
}

}  // namespace

// Defined here and not in the header, which leaves the class with one out-of-line virtual function
// for the compiler to attach its virtual table to.
INomiDevices::~INomiDevices() = default;

std::string INomiDevices::GetNomeStrumento(u32 codice, bool processori) {
    // Has to come before the table search, because the table also holds codes 1 to 3 and would
    // answer first. Code 2 gives "2nd processor" with the flag set and "Device 1-3" without it;
    // code 4 falls through to "Device 4" in both cases.
    if (processori) {
        if (codice == 1) return "1st processor";
        if (codice == 2) return "2nd processor";
        if (codice == 3) return "3rd processor";
    }
    // Dividing the two sizes gives the number of rows, so it follows the table as rows are added.
    // This works on a real array and would give a wrong count on a pointer.
    const SNomeDevice* d = CercaCodice(nomi_devices, sizeof(nomi_devices) / sizeof(nomi_devices[0]), codice);
    // Code 8, for example, lies in a gap between 7 and 9: it is logged and yields an empty string.
    // No row has an empty name, so callers can recognise an unknown code by that.
    if (d == nullptr) {
        qel::LogFormat(LOG_ERR, "ERROR: Unmanaged device code (%u) passed here!", codice);
        return std::string();
    }
    return d->nome;
}

// Passing true means that a record with logger code 1 is shown as "1st processor". Call the other
// overload with false to get the shared device name.
std::string INomiDevices::GetNomeStrumento(const FW_INFOIDENT_2G& ident) {
    return GetNomeStrumento(ident.logger_code, true);
}

// Looks just at the logger code and at the list of current codes. Having a display name is not
// enough: a record with code 610 gives false, and so do codes 1 to 3.
bool INomiDevices::IsStrumentoValid(const FW_INFOIDENT_2G& ident) {
    for (u32 c : codici_validi)
        if (c == ident.logger_code) return true;
    // An unlisted code is an ordinary answer here, so nothing is logged, unlike in
    // GetNomeStrumento.
    return false;
}

INomiDevicesPerFirmup::~INomiDevicesPerFirmup() = default;

// Compares the text with each row from the top and stops at the first equal one. The round trip is
// therefore not exact for shared identifiers: 604 becomes "fwmodel-600", which comes back as 600.
u32 INomiDevicesPerFirmup::GetCodiceLoggerDaModelloFw(const std::string& modello) {
    for (const SNomeDevice& m : modelli_fw)
        if (modello == m.nome) return m.codice;
    // Zero is free to mean not found because no row uses it as a code. An empty text also ends
    // here, as no identifier is empty.
    return 0;
}

std::string INomiDevicesPerFirmup::GetModelloFwDaCodiceLogger(u32 codice) {
    // A miss is silent and gives an empty string. Code 500 is such a case, although
    // GetNomeStrumento knows it.
    const SNomeDevice* d = CercaCodice(modelli_fw, sizeof(modelli_fw) / sizeof(modelli_fw[0]), codice);
    return d ? std::string(d->nome) : std::string();
}
