// Test support, compiled only into the static interface library the tests
// link: lets a test hand open_file a parser of its own.
#pragma once

#include <string>

#include "Parser.h"

typedef IVqParser* (*FabbricaParserTest)(const std::string& path, eVqFormatiInput code);

// Makes open_file ask f for its parsers; null restores the normal factory.
void TelvanoSetFabbricaParserPerTest(FabbricaParserTest f);
