// Sampling rates in Hz to legacy frequency codes and sample intervals.
#pragma once

class CFreqUtils {
  public:
    virtual ~CFreqUtils() {}

    // The code and interval (ms) of hz, or of the highest tabled rate below
    // it; false, with code -1 and interval 0, above the highest rate.
    static bool GetCodeFromHertz(short hz, short& code, short& interval);

  private:
    static const short m_freqtable[13][3];  // {code, Hz, interval ms}, by rate
};
