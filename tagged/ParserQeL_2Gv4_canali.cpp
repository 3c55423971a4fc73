// Channel set-up from the configuration tag, and the channel, descriptor,
// group and CAN tables. Channels are not set up yet: the nested tags are
// accepted and skipped, and the tables stay empty.
#include "ParserQeL_2Gv4.h"

bool CParserQeL_2Gv4::GeneraMappeSCanale(const std::list<STag>&) {
    return true;
}

void CParserQeL_2Gv4::AssociaCodiceAiCanali(const std::list<STag>&) {}

void CParserQeL_2Gv4::AssociaFT1AiCanali(const std::list<STag>&) {}

void CParserQeL_2Gv4::GeneraMappeSAcquisDesc(const std::list<STag>&) {}

void CParserQeL_2Gv4::GeneraMappeSGruppo(const std::list<STag>&) {}

void CParserQeL_2Gv4::CreaConverterDoppi() {}

CCanaleJvq* CParserQeL_2Gv4::TrovaCanale(u16 number) {
    auto it = m_mappaCanali.find(number);
    return it == m_mappaCanali.end() ? nullptr : it->second;
}

SAcquisDesc* CParserQeL_2Gv4::TrovaAcquisDesc(u16 number) {
    auto it = m_mappaAcquisDesc.find(number);
    return it == m_mappaAcquisDesc.end() ? nullptr : it->second;
}

SGruppo* CParserQeL_2Gv4::TrovaGruppo(u16 number) {
    auto it = m_mappaGruppi.find(number);
    return it == m_mappaGruppi.end() ? nullptr : it->second;
}

void CParserQeL_2Gv4::PassaCanaliAlParserBase() {}

void CParserQeL_2Gv4::SvuotaCanali() {
    m_mappaCanali.clear();
}

void CParserQeL_2Gv4::SvuotaAcquisDesc() {
    m_mappaAcquisDesc.clear();
}

void CParserQeL_2Gv4::SvuotaGruppi() {
    m_mappaGruppi.clear();
}

void CParserQeL_2Gv4::SvuotaCan() {
    m_mappaCan.clear();
}
