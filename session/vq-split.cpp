#include "vq-split.h"

SVqSplit::SVqSplit()
    : inizio(0),
      fine(0),
      tempoGiro(0),
      marker(0),
      sessione(0),
      indiceSplit(0),
      numGiro(0),
      tipo1(0),
      tipo2(0) {}

SVqSplit::~SVqSplit() {}
