// The trace type the parser base creates for a new trace name.
#pragma once

#include "GPSSamples.h"

class CGPSSamplesLibXml2 : public CGPSSamples {
  public:
    explicit CGPSSamplesLibXml2(const u8* dataBase);
    ~CGPSSamplesLibXml2() override;
};
