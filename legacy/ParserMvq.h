// Parser of legacy run data files.
#pragma once

#include <string>

#include "Parser.h"

class IGestInfoWIP;

class CParserMvq : public CParser {
  public:
    CParserMvq(IGestInfoWIP& sink, const std::string& path);
    ~CParserMvq() override;

    // Reading legacy run files is not available in this build: every file
    // is refused.
    int ParsaFile() override;
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoMvq; }

  private:
    IGestInfoWIP& m_sink;
};
