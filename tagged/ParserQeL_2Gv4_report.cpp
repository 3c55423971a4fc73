// Statistics report and debug tag dumps. Not written yet: with no switch and
// no debug tag there is nothing to write.
#include "ParserQeL_2Gv4.h"

void CParserQeL_2Gv4::StampaStatisticheSePrevisto(const std::string&) {}

void CParserQeL_2Gv4::SalvaTagDiDebugSePresenti() {}
