// Pauses of the test process (usleep), counted: every caller still pauses.
#pragma once

namespace pause_test {
unsigned Pauses();
}
