// Test support, compiled only into the static interface library the tests
// link: lets a test hand open_file a parser of its own.
#pragma once

#include <string>

#include "Parser.h"

typedef IVqParser* (*FabbricaParserTest)(const std::string& path, eVqFormatiInput code);

// Makes open_file ask f for its parsers; null restores the normal factory.
void TelvanoSetFabbricaParserPerTest(FabbricaParserTest f);

// Makes the next open_file fail where a host only sees it when memory runs
// out: kGuastoVista when creating the merged view (-4), kGuastoTabella when
// storing the record in the table (-5). kGuastoNessuno clears it.
enum { kGuastoNessuno = 0, kGuastoVista = 4, kGuastoTabella = 5 };
void TelvanoSetGuastoPerTest(int guasto);
