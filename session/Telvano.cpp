// The exported C interface.
#include "Telvano.h"

extern "C" {

const char* get_library_date(void) { return "Jan 24 2020"; }

const char* get_library_time(void) { return "16:36:19"; }

}  // extern "C"
