/*
 * Passes the data base pointer on to CGPSSamples, adding nothing.
 */
#include "GPSSamples-libxml2.h"

CGPSSamplesLibXml2::CGPSSamplesLibXml2(const u8* dataBase) : CGPSSamples(dataBase) {}

CGPSSamplesLibXml2::~CGPSSamplesLibXml2() {}
