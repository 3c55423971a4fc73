#include "ParserMvq.h"

CParserMvq::CParserMvq(IGestInfoWIP& sink, const std::string& path) : CParser(path), m_sink(sink) {}

CParserMvq::~CParserMvq() {}

int CParserMvq::ParsaFile() {
    (void)m_sink;
    return 0;
}
