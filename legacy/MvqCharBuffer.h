// Text helpers of the run file model.
#pragma once

class CMvqCharBuffer {
  public:
    // Clears trailing white space.
    static void r_trim(char* s);
    // Moves the text left over its leading white space, within size bytes; a
    // text of white space only is left as it is.
    static void l_trim(char* s, unsigned size);
    static void lr_trim(char* s, unsigned size);
    // The standard tests, also true for every character with bit 7 set.
    static bool isalpha_ext(int c);
    static bool isalnum_ext(int c);
};
