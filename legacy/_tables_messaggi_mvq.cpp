#include "_tables_messaggi_mvq.h"

// clang-format off
const SMessaggioMvq kMessaggiMvq[] = {
    {0, "MSG_ALL_OK", "All OK."},
    {1, "MSGAPP_ERROR_OPENING_FILE", "Error opening file."},
    {2, "MSGAPP_UNKNOWN_VERSION", "File has an unknown version."},
    {3, "MSG_CHECKSUM_ERROR", "Checksum error while reading the mvq file. Impossible to open it."},
    {4, "MSGAPP_UNKNOWN_SIGNATURE", "File has an unknown signature."},
    {5, "MSGAPP_WRONG_LENGTH", "File has a wrong length stored."},
    {6, "MSGAPP_READONLY", "File has 'Read Only' attribute checked. Remove such attribute to be able to open it."},
    {7, "MSGAPP_NOLAPSINCLUDED", "It's impossible to open test as it doesn't include any lap."},
    {8, "MSGAPP_NOMEASUREINCLUDED", "It's impossible to open test as it doesn't include any measure."},
    {9, "MSGAPP_NORUNINCLUDED", "It's impossible to open test as it doesn't include any run."},
    {10, "MSGAPP_NODATAINCLUDED", "It's impossible to open test as it doesn't include any data."},
    {11, "MSGAPP_ERRORWRITING", "Error writing file."},
    {12, "MSGAPP_MODIFYING_LAPS", "Error modifying laps."},
    {13, "MSG_IMPOSSIBLE", "Test data make impossible to move beacon."},
    {14, "MSG_ZERO_SHIFT", "Zero distance shift requested."},
    {15, "MSG_TOO_FEW_LAPS", "Too few laps to be able to move beacon."},
    {16, "MSG_WRONG_DISTCODE", "Reference speed is not selected."},
    {17, "MSG_GENERIC_ERROR", "Generic error in MVQ operation."},
    {18, "MSG_BAD_PARAM", "Error opening file: missing param."},
    {19, "MSG_IMPORT_GENERIC", "Generic error."},
    {20, "MSGAPP_ERROR_OPENING_FILE", "Error opening file."},
    {21, "MSG_IMPORT_VUOTO", "File is empty."},
    {22, "MSG_IMPORT_POCHEMIS", "Measure number is lower than 2."},
    {23, "MSG_IMPORT_POCHICAM", "Samples number is lower than 2."},
    {24, "MSG_IMPORT_NO_TD", "Time or distance reference are missing."},
    {25, "MSG_IMPORT_FREQ_NC", "Uncompatible sampling frequency."},
};
// clang-format on
const unsigned kNumMessaggiMvq = sizeof(kMessaggiMvq) / sizeof(kMessaggiMvq[0]);
