// The tag vocabulary: what each tag of the file does to the parser.
#include <cstring>
#include <memory>

#include "GPSSamples.h"
#include "GestInfoWIP.h"
#include "ParserQeL_2Gv4.h"

namespace {

// Index of a GPS trace name ("GPS" 0, "GPS1" to "GPS8" 1 to 8), or -1.
int IndiceGps(const std::string& n) {
    if (n == "GPS") return 0;
    // "GPS0" and "GPS9" are not trace names and give -1. The result is used as an index into
    // m_tracceGps, which therefore needs nine places.
    if (n.size() == 4 && n.compare(0, 3, "GPS") == 0 && n[3] >= '1' && n[3] <= '8') return n[3] - '0';
    return -1;
}

u32 LeggiU32(const u8* p) {
    // Copied because a payload need not be aligned for a 32-bit read. The caller must make sure
    // that four bytes are there.
    u32 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

}  // namespace

void CParserQeL_2Gv4::TagContentToString(const STag& tag, std::string& out) {
    const char* p = reinterpret_cast<const char*>(tag.payload);
    if (!p) {
        out.clear();
        return;
    }
    // Stops at the first zero byte and otherwise takes the whole payload, so a text that is not
    // closed by a zero is read no further than its tag.
    const void* zero = std::memchr(p, 0, tag.payloadLen);
    out.assign(p, zero ? static_cast<const char*>(zero) - p : tag.payloadLen);
}

bool CParserQeL_2Gv4::FoundTag(const STag& tag) {
    ++m_numTag;
    // FoundTag returns false in two cases: when this step is refused, and when the S channels of a
    // CNF cannot be built. Both close the level as failed first. Unknown tags and bad lengths
    // still return true.
    if (!m_wip.EseguitoStepLivello(m_livello, StepDi(tag.header))) {
        m_wip.FineLivello(m_livello, false);
        return false;
    }

    const std::string& n = tag.name;
    std::string testo;

    if (n == "CNF") {
        std::unique_ptr<IAtomTagDecoderBin> scanner(IAtomTagDecoderBin::CreateMe());
        if (!scanner) return true;
        // The groups and descriptors keep pointers into the payload.
        const STag cnf = CopiaTag(tag);
        std::list<STag> annidati;
        scanner->FindAllTagPtrAnyName(cnf.payload, cnf.payloadLen, annidati);
        scanner.reset();
        // Nested tags are sorted by kind first, so their order in the file does not matter: the
        // channels are built before the codes, descriptors and groups that refer to them.
        std::list<STag> chs, cde, ft1, acd, grp;
        for (const STag& t : annidati) {
            if (t.name == "CHS")
                chs.push_back(t);
            else if (t.name == "CDE")
                cde.push_back(t);
            else if (t.name == "FT1")
                ft1.push_back(t);
            else if (t.name == "ACD")
                acd.push_back(t);
            else if (t.name == "GRP")
                grp.push_back(t);
        }
        const bool ok = GeneraMappeSCanale(chs);
        // Comes before the check of ok, so a table already in use is refreshed even when building
        // the map has failed.
        if (m_tabellaValida) AggiornaTabellaCanali(true);
        if (!ok) {
            m_wip.FineLivello(m_livello, false);
            return false;
        }
        AssociaCodiceAiCanali(cde);
        AssociaFT1AiCanali(ft1);
        GeneraMappeSAcquisDesc(acd);
        GeneraMappeSGruppo(grp);
        CreaConverterDoppi();
    } else if (n == "SRC") {
        // Kept as a copy, like the net idents, date and ECU tags below, because these are read
        // after the scan.
        m_tagIdentMain.push_back(CopiaTag(tag));
    } else if (n == "iSLV") {
        m_tagIdentNet.push_back(CopiaTag(tag));
    } else if (n == "TMD" || n == "TMT") {
        m_tagDataOra.push_back(CopiaTag(tag));
    } else if (n == "ENF") {
        m_tagEcu.push_back(CopiaTag(tag));
    } else if (n == "EVT") {
        // events are not read
    } else if (n == "LAP") {
        // Versions 2 and 3 have their own layouts and length checks. Any other version is accepted
        // at exactly 28 bytes; otherwise its offset is noted as a length error.
        if (tag.version == 3)
            FoundTagLapV3(tag.payload, tag.payloadLen);
        else if (tag.version == 2)
            FoundTagLapV2(tag.payload, tag.payloadLen);
        else if (tag.payloadLen == 28)
            FoundTagLap28(tag.payload);
        else
            m_statLap->m_errLunghezza.push_back(Offset(tag.payload));
    } else if (IndiceGps(n) >= 0) {
        const int i = IndiceGps(n);
        // The trace is created at the first tag of its name and reused afterwards. If that yields
        // nothing, the next tag tries again.
        if (!m_tracceGps[i]) m_tracceGps[i] = DammiGPS(n, BaseDegliOffset());
        if (m_tracceGps[i] && m_tracceGps[i]->AddSampleQelByPtr(m_ultimoTempo, tag.payload, tag.payloadLen)) {
            // The time is read after the sample has been accepted, so a rejected one cannot move
            // the clock. It is in milliseconds: 1500 becomes 1500000 us.
            const u32 t = LeggiU32(tag.payload);
            const u64 us = static_cast<u64>(t) * 1000u;
            // The running time moves forward only. GestioneLap2G measures its window from it and
            // uses it as the end of laps without a time stamp.
            if (us > m_ultimoTempo) m_ultimoTempo = us;
            m_quando->FoundTagGPS(t, n);
        }
    } else if (n == "RCR") {
        TagContentToString(tag, testo);
        SetRacerName(testo);
    } else if (n == "VEH") {
        TagContentToString(tag, testo);
        SetVehicleName(testo);
    } else if (n == "CMP") {
        TagContentToString(tag, testo);
        SetChampionshipName(testo);
    } else if (n == "VTY") {
        TagContentToString(tag, testo);
        SetVenueType(testo);
    } else if (n == "TRK ") {
        // A payload shorter than the track structure is taken as a plain track name. A longer one
        // is copied into an aligned structure, and bytes beyond its size are ignored.
        if (tag.payloadLen < sizeof(_s_trk_info)) {
            TagContentToString(tag, testo);
            SetTrackName(testo);
        } else {
            _s_trk_info trk;
            std::memcpy(static_cast<void*>(&trk), tag.payload, sizeof(trk));
            SetTrack(&trk);
        }
    } else if (n == "RACM") {
        TagContentToString(tag, testo);
        SetRaceMode(testo);
    } else if (n == "PRFD") {
        TagContentToString(tag, testo);
        SetPerformanceDetails(testo);
    } else if (n == "TRTY") {
        TagContentToString(tag, testo);
        SetTrackType(testo);
    } else if (n == "GNV") {
        // The layout is 16 bytes of name followed by a 4-byte float. A payload of another length
        // is ignored.
        if (tag.payloadLen == 20) {
            // A name without a zero byte keeps 15 characters; the file image
            // is never written to.
            const void* zero = std::memchr(tag.payload, 0, 16);
            const size_t len = zero ? static_cast<const u8*>(zero) - tag.payload : 15;
            const std::string s(reinterpret_cast<const char*>(tag.payload), len);
            float v;
            std::memcpy(&v, tag.payload + 16, sizeof(v));
            AttachGenericNameValParams(s, v);
        }
    } else {
        // Reached just by names not handled above. Payloads of the same tag are joined in file
        // order and written by SalvaTagDiDebugSePresenti as a single dump.
        auto it = m_tagDiDebug.find(n);
        if (it != m_tagDiDebug.end())
            it->second.buffer.insert(it->second.buffer.end(), tag.payload, tag.payload + tag.payloadLen);
    }
    return true;
}
