// The built-in reference curve "Default.etp": one row per 50 ms.
#pragma once

struct SRigaEtpDefault {
    double distanza;  // ft
    double velocita;  // mph
    double guadagno;
};

extern const SRigaEtpDefault kEtpDefault[];
extern const unsigned kNumEtpDefault;
