// Fractional values in another base: hours and tenths become hours and minutes.
#pragma once

class CFrazioni {
  public:
    static const float cFrazioneSessagesimale;

    // Integer part plus the fraction times base, kept below a full unit at
    // the given number of decimals.
    static float GetValoreFrazionario(float x, float base, unsigned decimals);
    static float GetValoreSessagesimale(float x, unsigned decimals);
};
