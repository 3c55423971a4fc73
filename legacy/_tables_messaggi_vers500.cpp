/*
 * Holds the decoder's error rows and a row count that follows the array.
 */
#include "_tables_messaggi_vers500.h"

// New rows go before the last one, which serves as the fallback.
const SMessaggioVers500 kMessaggiVers500[] = {
    {0, "MSG_ERR_OK", "All OK."},
    {1001, "MSGAPP_FILENOCHAN", "The file has no channels stored."},
    {1002, "MSGAPP_INSUFF_TRY",
     "Insufficient memory to perform the operation. Try to close other applications."},
    {1003, "MSG_ERR_OPENING", "Error opening the file."},
    {1004, "MSG_ENDTABLE", "Generic error in Tarnik files management."},
};

const unsigned kNumMessaggiVers500 = sizeof kMessaggiVers500 / sizeof kMessaggiVers500[0];
