// Option texts of the parser factory.
#pragma once

#include <map>
#include <string>
#include <vector>

struct SAbilitazioneStatistiche;

// Reads the debug tag table ("qel-dbg-info" options: tag name to file-name
// suffix, the first option for a tag wins) and the statistics switches from
// the option texts; null reads nothing.
void LeggiOpzioniParser(const std::vector<std::string>* options, std::map<std::string, std::string>& tagDebug,
                        SAbilitazioneStatistiche& stat);
