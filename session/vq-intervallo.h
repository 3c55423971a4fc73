// The fields that lap and split records share, for this folder's own sources.
#pragma once

// Zeroes the times and the identity bytes of a lap or split record.
template <typename T>
void AzzeraIntervallo(T& r) {
    r.inizio = 0;
    r.fine = 0;
    r.tempoGiro = 0;
    r.marker = 0;
    r.sessione = 0;
    r.indiceSplit = 0;
    r.numGiro = 0;
    r.tipo1 = 0;
    r.tipo2 = 0;
}
