/*
 * Maps a sampling rate to a code and interval by scanning a table sorted by rate.
 */
#include "FreqUtils.h"

const short CFreqUtils::m_freqtable[13][3] = {
    {10, 0, 32000}, {0, 1, 1000}, {1, 2, 500},  {11, 4, 250}, {9, 5, 200}, {12, 8, 125}, {2, 10, 100},
    {3, 20, 50},    {4, 50, 20},  {5, 100, 10}, {6, 200, 5},  {7, 500, 2}, {8, 1000, 1},
};

bool CFreqUtils::GetCodeFromHertz(short hz, short& code, short& interval) {
    const int rows = static_cast<int>(sizeof(m_freqtable) / sizeof(m_freqtable[0]));
    for (int i = 0; i < rows; ++i) {
        if (m_freqtable[i][1] > hz || m_freqtable[i][1] == hz) {
            // For 30 Hz the scan stops at 50 and steps back to 20, giving code 3 and 50 ms;
            // negative rates take the first row.
            const int row = (m_freqtable[i][1] == hz || i == 0) ? i : i - 1;
            code = m_freqtable[row][0];
            interval = m_freqtable[row][2];
            return true;
        }
    }
    code = -1;
    interval = 0;
    return false;
}
