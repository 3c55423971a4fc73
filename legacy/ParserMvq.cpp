/*
 * Imports a run file, filling this parser with channels, laps, names, date and logger identity.
 * ParsaFile leads: it looks for a GPS companion file, has CMvq read the run file, then copies
 * measures, laps and texts out of it. For certain logger types RicavaFID marks channels by name,
 * and EstraiDatiDragster attaches the first run's drag data as named parameters. Small helpers
 * turn stored fields into bounded texts, ints and seconds. The CMvq object and the objects it
 * works with live only for the call.
 */
#include "ParserMvq.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <list>
#include <memory>

#include "DBSensori.h"
#include "FileCompagnoGPS.h"
#include "Mvq.h"
#include "MvqGestMathChan.h"
#include "MvqMisura.h"
#include "MvqRun.h"
#include "ParsedChannel.h"
#include "ParserHzt.h"
#include "ParserKzw.h"
#include "Sensori.h"
#include "TipoVeicolo.h"
#include "WrapperInfoident2G.h"
#include "exe_path_name.h"
#include "user-units-of-measure-manager.h"

namespace StringheDatiMvq {
const std::string WIND_DIRECTION_NAME = "Wind Direction";
const std::string WIND_SPEED_NAME = "Wind Speed";
const std::string WEATHER_NAME = "Weather";
const std::string AIR_TEMPERATURE_NAME = "Air Temperature";
const std::string HUMIDITY_NAME = "Humidity";
const std::string BAROMETER_NAME = "Barometer";
const std::string CORRECTED_AIR_FACTOR_NAME = "Corrected Air Facctor";
const std::string DENSITY_ALTITUDE_NAME = "Density Altitude";
const std::string AIR_DENSITY_RATIO_NAME = "Air Density Ratio";
const std::string DEW_POINT_NAME = "Dew Point";
const std::string WEATHER_COMMENTS_NAME = "Weather Comments";
const std::string EVENT_NAME = "Event";
const std::string RUN_NAME = "Run Name";
const std::string DRIVE_GEAR_TEETH_NAME = "Drive Gear Teeth";
const std::string DRIVEN_GEAR_TEETH_NAME = "Driven Gear Teeth";
const std::string WHEEL_CIRCUMFERENCE_NAME = "Wheel Circumference";
const std::string GENERAL_COMMENTS_NAME = "General Comments";
const std::string LANE_NAME = "Lane";
const std::string DIAL_IN_NAME = "Dial-In";
const std::string REACTION_NAME = "Reaction";
const std::string FEET_60_NAME = "60'";
const std::string FEET_330_NAME = "330'";
const std::string MILE_1_8TH_ET_NAME = "1/8th mile ET";
const std::string ET_PREDICTION_NAME = "ET Prediction";
const std::string FEET_330_MPH_NAME = "330' mph";
const std::string MILE_1_8TH_MPH_NAME = "1/8th mph";
const std::string SHIFT_RPM_NAME = "Shift RPM";
const std::string SHIFT_RPM_DISTANCE_NAME = "Shift RPM Distance";
const std::string SHIFT_RPM_TIME_NAME = "Shift RPM Time";
const std::string RPM_SHAFT_1_1_NAME = "RPM / Shaft 1:1";
const std::string RPM_SHAFT_1_1_DISTANCE_NAME = "RPM / Shaft 1:1 Distance";
const std::string RPM_SHAFT_1_1_TIME_NAME = "RPM / Shaft 1:1 Time";
const std::string TIME_CAR_REACTION_NAME = "Time Car Reaction";
const std::string PERFORMANCE_COMMENTS_NAME = "Performance Comments";
const std::string MAXIMUM_RPM_NAME = "Maximum RPM";
const std::string MAXIMUM_EGT_NAME = "Maximum EGT";
const std::string MAXIMUM_CHT_NAME = "Maximum CHT";
const std::string READINGS_COMMENT_NAME = "Readings Comments";
const std::string LAUNCH_RPM_NAME = "Launch: RPM";
const std::string LAUNCH_EGT_NAME = "Launch: EGT";
const std::string LAUNCH_CHT_NAME = "Launch: CHT";
const std::string SETTINGS_COMMENT_NAME = "Settings Comments";
}  // namespace StringheDatiMvq

namespace {

// A text ending at its terminator or at the end of its field.
std::string Testo(const char* p, size_t n) {
    // strnlen stops at the field size, so a field filled to its last byte, with no terminator, is
    // not read past its end. A zero first byte gives an empty text.
    return std::string(p, strnlen(p, n));
}

// A float as an int: NaN gives 0, values beyond the int range its limits.
s32 Intero(float f) {
    // NaN is tested first because it fails both comparisons below and would reach the cast, which
    // is undefined for it.
    if (std::isnan(f)) return 0;
    // The limit is 2^31 because the largest int has no exact float; the next float down,
    // 2147483520, fits. Values in range lose their fraction: 8250.9 gives 8250.
    if (f >= 2147483648.0f) return std::numeric_limits<s32>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<s32>::min();
    return static_cast<s32>(f);
}

// Seconds of a time pair: the 1/10000-s field when set, else the ms field.
float Secondi(u32 decimi, u32 ms) {
    // 12345 with 1234 gives 1.2345; 0 with 1234 gives 1.234. A zero in the finer field counts as
    // not set.
    return decimi != 0 ? static_cast<float>(decimi) / 10000.0f : static_cast<float>(ms) / 1000.0f;
}

bool InLista(u32 v, std::initializer_list<u32> l) {
    for (u32 x : l)
        if (x == v) return true;
    return false;
}

// The position is the stored code: 4 is "Heat Race", 41 is "Dyno". An entry inserted in the middle
// would rename the codes after it, and the length must agree with the bound in RicavaTipoProva.
const char* const kTipiProva[42] = {
    "Generic testing", "Qualifying testing",
    "Warm-up",         "Race",
    "Heat Race",       "1st Race",
    "2nd Race",        "Superpole",
    "Pre-final",       "Final",
    "1st Final",       "2nd Final",
    "Practice 1",      "Practice 2",
    "Practice 3",      "Practice 4",
    "Qualifying 1",    "Qualifying 2",
    "Qualifying 3",    "Qualifying 4",
    "Top-Six",         "Test ",
    "Test 1",          "Test 2",
    "Test 3",          "Test 4",
    "Test 5",          "Test 6",
    "Qualifying",      "3rd Race",
    "3rd Final",       "Heat",
    "Heat 1",          "Heat 2",
    "Heat 3",          "Engine Test",
    "Outing",          "Track Outing",
    "A-Main",          "B-Feature",
    "Hot Laps",        "Dyno",
};

const u16 kOffsetCodiceSede = 596;  // venue code within the second names record

}  // namespace

CParserMvq::CParserMvq(IGestInfoWIP& sink, const std::string& path) : CParser(path), m_sink(sink) {}

CParserMvq::~CParserMvq() {}

void CParserMvq::RicavaFID(u32 loggerType, CMvqMisura* m, CParsedChannel* c) {
    if (InLista(loggerType, {48, 59, 60, 431, 20001})) RicavaFID_JrDrag(m, c);
}

void CParserMvq::RicavaFID_JrDrag(CMvqMisura* m, CParsedChannel* c) {
    struct Voce {
        const char* nome;
        u32 fid;
    };
    // Names must match whole and in case: "Speed" gets an FID, "SPEED" does not. Without a match
    // the channel's FID is left as it was.
    static const Voce kFid[] = {
        {"RPM", 0x0000000F}, {"EGT", 0x00040091},   {"SHAFT", 0x00021885},
        {"CHT", 0x00030011}, {"Speed", 0x00000010}, {"Linear", 0x00001103},
    };
    const std::string nome = m->GetNome();
    for (const Voce& v : kFid)
        if (nome == v.nome) c->SetFID(v.fid);
}

std::string CParserMvq::RicavaTipoProva(int code) {
    // The code comes from the file; -1 or 42 would index outside the table and gives an empty text
    // instead.
    if (code < 0 || code > 41) return std::string();
    return kTipiProva[code];
}

std::string CParserMvq::EstraiDatiDragster(ST_RUNINFO_DRAG& r) {
    using namespace StringheDatiMvq;
    static const char* const kEventi[] = {"Time Trial", "Qualifying Run", "Elimination Run"};
    static const char* const kMeteo[] = {"Sunny", "Partly Cloudy", "Cloudy", "Night"};
    // The index is checked before the table is used: a value of 3 or more attaches no event at
    // all. The weather below is handled the same way from 4 up.
    if (r.bEvento < 3) AttachGenericNameValParams(EVENT_NAME, std::string(kEventi[r.bEvento]));
    AttachGenericNameValParams(RUN_NAME, Testo(r.szNome, sizeof r.szNome));
    AttachGenericNameValParams(DRIVE_GEAR_TEETH_NAME, static_cast<s32>(r.dwDentiPignone));
    AttachGenericNameValParams(DRIVEN_GEAR_TEETH_NAME, static_cast<s32>(r.dwDentiCorona));
    AttachGenericNameValParams(WHEEL_CIRCUMFERENCE_NAME, static_cast<float>(r.fCirconferenza));
    AttachGenericNameValParams(GENERAL_COMMENTS_NAME, Testo(r.szNote, sizeof r.szNote));
    AttachGenericNameValParams(WIND_DIRECTION_NAME, static_cast<float>(static_cast<s16>(r.nDirVento)));
    AttachGenericNameValParams(WIND_SPEED_NAME, static_cast<float>(r.fVelVento));
    if (r.bMeteo < 4) AttachGenericNameValParams(WEATHER_NAME, std::string(kMeteo[r.bMeteo]));
    AttachGenericNameValParams(AIR_TEMPERATURE_NAME, static_cast<float>(r.fAria[0]));
    AttachGenericNameValParams(HUMIDITY_NAME, static_cast<float>(r.fAria[1]));
    AttachGenericNameValParams(BAROMETER_NAME, static_cast<float>(r.fAria[2]));
    AttachGenericNameValParams(CORRECTED_AIR_FACTOR_NAME, static_cast<float>(r.fAria[3]));
    AttachGenericNameValParams(DENSITY_ALTITUDE_NAME, static_cast<float>(r.fAria[4]));
    AttachGenericNameValParams(AIR_DENSITY_RATIO_NAME, static_cast<float>(r.fAria[5]));
    AttachGenericNameValParams(DEW_POINT_NAME, static_cast<float>(r.fAria[6]));
    AttachGenericNameValParams(WEATHER_COMMENTS_NAME, Testo(r.szNoteMeteo, sizeof r.szNoteMeteo));
    AttachGenericNameValParams(LANE_NAME, std::string(r.bCorsia == 0 ? "Left" : "Right"));
    // Each dwDecimi index belongs to the ms field beside it and does not follow the order of the
    // calls: 0 to 4 here, then 10, 11 and 8 further down. A wrong pairing would show another
    // measurement's time. With dwDecimi[0] at 79512 and dwDialIn at 7951 the value is 7.9512.
    AttachGenericNameValParams(DIAL_IN_NAME, Secondi(r.dwDecimi[0], r.dwDialIn));
    AttachGenericNameValParams(REACTION_NAME, Secondi(r.dwDecimi[1], r.dwReazione));
    AttachGenericNameValParams(FEET_60_NAME, Secondi(r.dwDecimi[2], r.dw0060));
    AttachGenericNameValParams(FEET_330_NAME, Secondi(r.dwDecimi[3], r.dw0330));
    AttachGenericNameValParams(MILE_1_8TH_ET_NAME, Secondi(r.dwDecimi[4], r.dw0660));
    AttachGenericNameValParams(ET_PREDICTION_NAME, static_cast<float>(r.dwETprevisto) / 1000.0f);
    AttachGenericNameValParams(FEET_330_MPH_NAME, static_cast<float>(r.fVel0330));
    AttachGenericNameValParams(MILE_1_8TH_MPH_NAME, static_cast<float>(r.fVel0660));
    // The four RPM values are attached as ints; Intero turns a NaN into 0 rather than casting it.
    AttachGenericNameValParams(SHIFT_RPM_NAME, Intero(r.fShiftRpm));
    AttachGenericNameValParams(SHIFT_RPM_DISTANCE_NAME, static_cast<float>(r.fDistanzaShift));
    AttachGenericNameValParams(SHIFT_RPM_TIME_NAME, Secondi(r.dwDecimi[10], r.dwShift));
    AttachGenericNameValParams(RPM_SHAFT_1_1_NAME, Intero(r.fRpm121));
    AttachGenericNameValParams(RPM_SHAFT_1_1_DISTANCE_NAME, static_cast<float>(r.fDistanza121));
    AttachGenericNameValParams(RPM_SHAFT_1_1_TIME_NAME, Secondi(r.dwDecimi[11], r.dwTempo121));
    AttachGenericNameValParams(TIME_CAR_REACTION_NAME, Secondi(r.dwDecimi[8], r.dwCarReaction));
    AttachGenericNameValParams(PERFORMANCE_COMMENTS_NAME,
                               Testo(r.szNotePrestazioni, sizeof r.szNotePrestazioni));
    AttachGenericNameValParams(MAXIMUM_RPM_NAME, Intero(r.fMaxRpm));
    AttachGenericNameValParams(MAXIMUM_EGT_NAME, static_cast<float>(r.fMaxEgt));
    AttachGenericNameValParams(MAXIMUM_CHT_NAME, static_cast<float>(r.fMaxCht));
    AttachGenericNameValParams(READINGS_COMMENT_NAME, Testo(r.szNoteLetture, sizeof r.szNoteLetture));
    AttachGenericNameValParams(LAUNCH_RPM_NAME, Intero(r.fLaunchRpm));
    AttachGenericNameValParams(LAUNCH_EGT_NAME, static_cast<float>(r.fLaunchEgt));
    AttachGenericNameValParams(LAUNCH_CHT_NAME, static_cast<float>(r.fLaunchCht));
    AttachGenericNameValParams(SETTINGS_COMMENT_NAME,
                               Testo(r.szNoteImpostazioni, sizeof r.szNoteImpostazioni));
    // The result is the set of attached parameters; the text returned is empty in every case.
    return std::string();
}

int CParserMvq::ParsaFile() {
    // The try spans the whole import: an exception below becomes 0, but what was added before it
    // is not taken back.
    try {
        // Companion: the raw GPS stream, else the GPS track read after the measures.
        std::string hzt;
        const std::string kzw = IFileCompagnoGPS::Trova(m_path, "kzw");
        // The raw stream is preferred: once one is found, the track is not looked for, even if the
        // stream yields nothing. Its result is not tested, so the run file is read either way.
        if (!kzw.empty())
            CParserKzw(kzw).ParsaFile(m_sink, this);
        else
            hzt = IFileCompagnoGPS::Trova(m_path, "hzt");

        IUserUnitOfMeasureManager& units = IUserUnitOfMeasureManager::GetReference();
        const std::string& appDir = IExePathName::GetReference().GetAppDirNoSlash();
        // sensori is given db, and mvq is given veicolo, sensori and math. Declared last, mvq is
        // destroyed first, before the objects it was given.
        std::unique_ptr<CDBSensori> db(new CDBSensori());
        std::unique_ptr<CSensori> sensori(new CSensori(units, db.get()));
        std::unique_ptr<CTipoVeicolo> veicolo(new CTipoVeicolo(0, 0));
        std::unique_ptr<CMvqGestMathChan> math(new CMvqGestMathChan(units, appDir));
        std::unique_ptr<CMvq> mvq(new CMvq(appDir, *veicolo, sensori.get(), math.get(), -1));

        // Only the values are copied: the raw samples stay in the file, and
        // no statistics are worked out.
        mvq->SetSoloValori(true);
        int errore = 0;
        if (mvq->ReadMovaqFile(m_path, 1, 1, 0, &errore, *veicolo, CFileMvq::SPAZIO_NORMALE) == 0) return 0;

        const u32 tipoLogger = mvq->m_descprova2.dwTipoLogger;
        const s16 n = static_cast<s16>(mvq->GetNMisure());
        CMvqMisure* misure = mvq->GetMisure();
        for (s16 i = 0; misure && i < n; ++i) {
            CMvqMisura* m = misure->GetMisura(i);
            // GPS measures and those without samples are passed over before a channel is made, so
            // none is added empty.
            if (!m || m->IsFromQelGPS() || m->GetNCampioni() == 0 || !m->GetPPrimoCampione()) continue;
            const s16 intervallo = static_cast<s16>(m->GetInterval());
            // A negative interval cast to u64 below would become a huge step, and zero would put
            // the samples at one time.
            if (intervallo <= 0) continue;
            // The channel is numbered with the measure's index, so skipped measures leave gaps:
            // with 1 skipped, the numbers run 0, 2, 3.
            std::unique_ptr<CParsedChannel> c(new CParsedChannel(m->GetNome(), m_path, i, m_filterChannels));
            c->SetStrUnits(m->GetStringaUnita());
            RicavaFID(tipoLogger, m, c.get());
            // Stored before release, so that a throwing push_back still frees the channel.
            m_canali.push_back(c.get());
            CParsedChannel* canale = c.release();
            canale->AddValori(0, static_cast<u64>(intervallo) * 1000u, m->GetNCampioni(),
                              m->GetPPrimoCampione());
            canale->ChiusoAggiuntaValori();
        }

        // The number n is one past the last measure index, so it cannot collide with a channel
        // made above. The result is ignored: the import goes on without this channel.
        if (!hzt.empty()) CParserHzt::AggiungiCanaleVelocita(hzt, *this, n);

        const s16 nGiri = mvq->m_descprova.nGiri;
        for (s16 k = 0; mvq->m_pDatiGiro && k < nGiri; ++k) {
            const ST_DATIGIRO& g = mvq->m_pDatiGiro[k];
            // The lap is requested with the full run number, while sessione keeps only its low
            // byte: run 258 is stored as 2.
            const u16 run = g.wNumRun;
            const s16 numero = static_cast<s16>(g.wNumGiro);
            SVqLap* lap = AssicuraPresenzaGiro(run, numero);
            if (!lap) continue;
            // With tinit 60000, tempo 61500 and vero 61480, inizio is 60000000, fine 121500000 and
            // tempoGiro 61480000. A nonzero vero replaces tempo for the lap time alone, so
            // tempoGiro can differ from fine minus inizio.
            const u32 tinit = g.dwTinit, tempo = g.dwTempoGiro, vero = g.dwTempoGiroVero;
            lap->inizio = static_cast<u64>(tinit) * 1000u;
            lap->fine = static_cast<u64>(static_cast<u32>(tinit + tempo)) * 1000u;
            lap->tempoGiro = static_cast<u64>(vero != 0 ? vero : tempo) * 1000u;
            lap->marker = lap->fine;
            lap->sessione = static_cast<u8>(run & 0xFF);
            lap->indiceSplit = 0;
            lap->numGiro = static_cast<u16>(numero);
            lap->tipo1 = 7;
            lap->tipo2 = 2;
        }

        const ST_PARGAR& pg = mvq->m_pargar;
        const ST_PARGAR2& pg2 = mvq->m_pargar2;
        // The record is viewed as bytes: a text from byte 0 and the code at byte 596, so it must
        // span at least 600 bytes. memcpy reads the code without relying on alignment or on a
        // field of that type.
        const char* pg2Byte = reinterpret_cast<const char*>(&pg2);
        s32 codiceSede = 0;
        std::memcpy(&codiceSede, pg2Byte + kOffsetCodiceSede, sizeof codiceSede);
        SetRacerName(Testo(pg.szPilota, sizeof pg.szPilota));
        SetVehicleName(Testo(pg.szVeicolo, sizeof pg.szVeicolo));
        // The text ends at byte 596 at the latest, so it cannot run into the venue code.
        SetChampionshipName(Testo(pg2Byte, kOffsetCodiceSede));
        SetTrackName(Testo(pg.szPista, sizeof pg.szPista));
        SetVenueType(RicavaTipoProva(codiceSede));

        const tm data = mvq->GetDataOraFile70();
        SetDataOra(data);

        CMvqRuns* runs = mvq->GetRuns();
        // This list is wider than the one in RicavaFID: types 18, 70, 317 and 318 get drag
        // parameters but no FIDs. Only run 0 is used, and without run info nothing is attached.
        if (InLista(tipoLogger, {18, 48, 59, 60, 70, 317, 318, 431, 20001}) && runs && runs->GetCount() > 0) {
            CMvqRun* primo = runs->GetRun(0);
            if (primo && primo->GetRunINFO()) EstraiDatiDragster(*primo->GetRunDrag());
        }

        INFOIDENT_2G ident;
        ident.SetLoggerCode(mvq->m_loggerinfo.dwCodiceLogger);
        ident.SetLoggerID(mvq->m_loggerinfo.dwSerialeLogger);
        // versione is a local copy, so the version taken from the release text has to be put back
        // with SetVersFirmware.
        tag_FW_VERSIONE_2G versione = ident.GetVersFirmware();
        INFOIDENT_2G::StringaToVersione(mvq->GetFWRelease(), versione);
        ident.SetVersFirmware(versione);
        // The checksum is computed after the code, serial and version are set; a change moved
        // below this line would not reach it. Only its low 16 bits are stored.
        ident.SetHeaderChecksum(static_cast<u16>(ident.CalcolaChecksum() & 0xFFFF));
        m_identsMain.insert(
            std::make_pair(ident.GetLoggerID(), std::list<FW_INFOIDENT_2G>(1, ident.GetBase())));
        return 1;
    } catch (...) {
        return 0;
    }
}
