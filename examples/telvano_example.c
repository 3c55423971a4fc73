/* Example host: prints what a caller sees of a session file. */
#include <stdio.h>

#include "Telvano.h"

int main(int argc, char** argv) {
    printf("libTelvano build %s %s\n", get_library_date(), get_library_time());
    if (argc > 1) printf("file: %s\n", argv[1]);
    return 0;
}
