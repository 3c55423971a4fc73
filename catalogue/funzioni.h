// The channel function catalogue object: names, camera parameters, related
// channel lists, units, decimals and conversions of channel functions, and the
// factory of the converters that decode a channel's raw samples.
#pragma once

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "_tables_camera.h"
#include "converter.h"
#include "qel_converter.h"
#include "qel_funzioni_struct.h"

// One function of a physical quantity.
struct SFunzionePerGF {
    // Identifier by which this entry goes back into the catalogue calls that take a function. It
    // has no initialiser here, so a default-constructed entry needs an assignment before its
    // identifier is read.
    _t_qel_funpos fid;
    std::string nome;

    // Lets containers create an entry before it is filled: the name starts empty and the
    // identifier gets no value from this struct.
    SFunzionePerGF() = default;
    // The name is taken by value and then moved, so a temporary passes its buffer on without
    // copying characters, while a named string is copied once and stays intact for the caller.
    SFunzionePerGF(_t_qel_funpos f, std::string n) : fid(f), nome(std::move(n)) {}
};

// Abstract catalogue. The static functions can be called without an object; the rest are pure
// virtual and need one from CreateMe, whose result has to be tested for null first. No query is
// const, so code that holds a const reference to a catalogue cannot call them.
class IFunzioni {
  public:
    // Short and long default name of a channel.
    struct NomiDefaultCanale {
        // Owned copy of the short text, so the entry stays valid whatever happens to the
        // characters it was built from.
        std::string nome_short;
        std::string nome;

        // Both pointers must be non-null, because std::string cannot be built from a null pointer.
        // As this is the sole constructor besides copy and move, there is no default one: a map
        // holding these values must be filled with emplace or insert, since its operator[] would
        // not compile.
        NomiDefaultCanale(const char* short_name, const char* long_name)
            : nome_short(short_name), nome(long_name) {}
    };

    // A catalogue with an empty channel list; null when it cannot be created.
    static IFunzioni* CreateMe();
    // A catalogue over the caller's channel descriptors (and appendices, may be
    // null), which the caller keeps alive and unchanged while it is used;
    // null when it cannot be created.
    static IFunzioni* CreateMe(s_qel_canale* channels, s_qel_canale_appdx* appendices, unsigned long count);

    // Extended name composed from the field names of the identifier; with
    // tutti set, fields of value 0 are named too.
    static std::string getNomeFunzioneEsteso(_t_qel_funpos fid, bool tutti);

    // Default channel name and display order of a (quantity, object, position).
    static std::string GetNomeFisObjPosConfig(u32 grandezza, u32 oggetto, u32 posizione);
    // The three arguments share one type, so swapping quantity, object and position compiles
    // without complaint; keep the order used by GetNomeFisObjPosConfig.
    static u32 GetFIDOrder(u32 grandezza, u32 oggetto, u32 posizione);
    // Same order for a caller that holds the identifier as one number; the overload is chosen by
    // the argument count alone.
    static u32 GetFIDOrder(u32 fid);

    // Has to be virtual because CreateMe hands out an IFunzioni pointer: deleting a CFunzioni
    // through it is defined behaviour thanks to this line.
    virtual ~IFunzioni() = default;

    // Returns a plain pointer to a modifiable descriptor, not a copy. Test it for null, and do not
    // write through it while the catalogue is in use, since the channel list is required to stay
    // unchanged for that time.
    virtual s_qel_canale* getMatchCh(_t_qel_funpos fid) = 0;
    virtual std::string getNomeFunzioneShort(_t_qel_funpos fid) = 0;
    virtual std::string getNomeFunzione(_t_qel_funpos fid, bool tutti) = 0;
    virtual _t_qel_funpos getFidEquivalente(_t_qel_funpos fid) = 0;
    virtual std::string getUnitaBase(_t_qel_funpos fid) = 0;
    virtual _t_qel_funpos getFidDaID(const std::string& id) = 0;
    // The vistaro calls return pointers to const entries of the constant tables. Nothing is handed
    // over, so callers must not free or edit them.
    virtual const t_SFunzioneVistaro* getFunVecchiaVistarDaID(const std::string& id) = 0;
    virtual const t_SFunzioneVistaro* getParamVistaro(_t_qel_funpos fid) = 0;
    // Starts a walk that getNextFunzVisVistaro continues. Neither call takes a position, so the
    // place reached is state of the catalogue object and the first call has to precede the next
    // ones.
    virtual const t_SFunzioneVistaro* getFirstFunzVisVistaro() = 0;
    virtual const t_SFunzioneVistaro* getNextFunzVisVistaro() = 0;
    // A second walk of the same shape with its own pair of calls. Do not mix the two pairs:
    // continue this one with getNextFunzVisVistaroEstese.
    virtual const t_SFunzioneVistaro* getFirstFunzVisVistaroEstese() = 0;
    virtual const t_SFunzioneVistaro* getNextFunzVisVistaroEstese() = 0;
    // The list holds descriptors by value, so the caller may edit or keep its entries without
    // touching the channels the catalogue was built over. The three calls below share this form.
    virtual void getSottoCampiGpsQelChs(std::list<s_qel_canale>& chs) = 0;
    virtual void getSottoCampiLapTimeQelChs(std::list<s_qel_canale>& chs) = 0;
    virtual void getSottoCampiRollingLapTimeQelChs(std::list<s_qel_canale>& chs) = 0;
    virtual void getSottoCampiBestLapTimeQelChs(std::list<s_qel_canale>& chs) = 0;
    virtual u32 getExtMisFunzIdx(_t_qel_funpos fid) = 0;
    virtual u32 getLapFunzIdx(_t_qel_funpos fid) = 0;
    // The vector receives pointers to const entries, so clearing or destroying it releases no
    // entry. The other PerSw calls use the same convention.
    virtual void getAllFunzVistaroBasePerSw(std::vector<const t_SFunzioneVistaro*>& v) = 0;
    virtual void getAllFunzVistaroLapPerSw(std::vector<const t_SFunzioneVistaro*>& v) = 0;
    virtual void getAllFunzVistaroSysTimePerSw(std::vector<const t_SFunzioneVistaro*>& v) = 0;
    virtual void getAllFunzVistaroGpsPerSw(std::vector<const t_SFunzioneVistaro*>& v) = 0;
    virtual void getAllFunzAddToVistaroBasePerSw(std::vector<const t_SFunzioneVistaro*>& v) = 0;
    // Answers with a unit text, not with yes or no, in spite of its name. Use the returned string
    // for what follows instead of assuming that udm was accepted as it stands.
    virtual std::string CheckStringaUdmCompatibile(_t_qel_funpos fid, const std::string& udm) = 0;
    // Like the unit check, this returns a value to use, here a number of decimals, and not a
    // success flag.
    virtual int CheckNumDecimaliCompatibile(_t_qel_funpos fid, const std::string& udm, int ndec) = 0;
    virtual int getNumDecimaliDefault(_t_qel_funpos fid, const std::string& udm) = 0;
    virtual int getNumDecimaliMax(_t_qel_funpos fid, const std::string& udm) = 0;
    virtual int getNumDecimaliMin(_t_qel_funpos fid, const std::string& udm) = 0;
    // The plain float leaves no separate way to report that a function has no such value.
    virtual float getValoreAutoCal(_t_qel_funpos fid) = 0;
    virtual void getFunzUIVs_Possibili(_t_qel_funpos fid, std::list<std::string>& udms) = 0;
    // As a std::map the result has one entry per key and is iterated in key order, so any order of
    // the units in the tables is lost. Use the list from getFunzUIVs_Possibili where a sequence is
    // wanted.
    virtual void getFunzUIVs(_t_qel_funpos fid, std::map<std::string, std::string>& udms,
                             bool solo_canonici) = 0;
    // Results are grouped by quantity, with a list of entries under each key. The fids set holds
    // plain unsigned numbers, whereas the entries returned carry the identifier type.
    virtual void getFunzioni(std::map<GRANDEZZA_FISICA_FUNZQEL, std::list<SFunzionePerGF>>& funzioni,
                             const std::set<unsigned>& fids) = 0;
    // Reports through four references and returns nothing, so give valore1 and valore2 a known
    // value before the call if they are read afterwards.
    virtual void getFunzDettagli(_t_qel_funpos fid, std::map<unsigned, std::string>& lati,
                                 std::map<unsigned, std::string>& inout, int& valore1, int& valore2) = 0;
    // The map stores conversion records by value under a text key, so they remain usable after the
    // catalogue is gone, as far as the record's own fields allow.
    virtual void getAllPossibleParamConv(const std::string& udm,
                                         std::map<std::string, s_converter_data>& conv) = 0;
    virtual void getAllPossibleUnits(std::vector<std::pair<GRANDEZZA_FISICA_FUNZQEL, std::string>>& udms) = 0;
    // Gives a pointer to constant conversion data, whereas getParamConv returns a record by value.
    // The difference matters for qelConvInit, which stores the pointer it receives: the address of
    // a local copy would have to outlive the converter.
    virtual const s_converter_data* getAllParamConv(_t_qel_funpos fid, const std::string& udm) = 0;
    // Source unit first, target unit second. Both are strings, so reversed arguments compile and
    // ask for the opposite conversion.
    virtual s_converter_data getParamConv(_t_qel_funpos fid, const std::string& da, const std::string& a) = 0;
    // Takes the identifier as a plain int and reports through three references. Check the returned
    // flag before using them.
    virtual bool FunGetParamVistaro(int fid, int& parametro, float& scale, std::string& udm) = 0;
    // Keys are plain unsigned numbers and the values have no default constructor, so look results
    // up with find or at. The other getCanali calls fill a map of the same type, with one entry
    // per key.
    virtual void getCanaliGPS(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliLapTime(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliLapNum(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliLapTimeOstrel(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliLapNumOstrel(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliTotalOdometer(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliResettableOdometer(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliDisplayQel(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual void getCanaliMathIgnitionQel(std::map<unsigned, NomiDefaultCanale>& canali) = 0;
    virtual std::string getStrPhi(GRANDEZZA_FISICA_FUNZQEL g) = 0;
    virtual std::string getStrObj(OGGETTO_MISURATO_FUNZQEL o) = 0;
    virtual std::string getStrPos(POSIZIONE_FUNZQEL p) = 0;
    // Quantities and objects have an XML text besides the one from getStrPhi and getStrObj;
    // positions have just getStrPos. Do not use one kind of text where the other is expected.
    virtual std::string getXmlStrPhi(GRANDEZZA_FISICA_FUNZQEL g) = 0;
    virtual std::string getXmlStrObj(OGGETTO_MISURATO_FUNZQEL o) = 0;
    virtual void RiempiMapGrandezzaFisica(std::map<GRANDEZZA_FISICA_FUNZQEL, std::string>& m) = 0;
    // Goes from text to enumerator. The answer is a bare enum value, with no separate flag to tell
    // that the text was not recognised.
    virtual GRANDEZZA_FISICA_FUNZQEL getIdxPhi(const std::string& id) = 0;
    virtual OGGETTO_MISURATO_FUNZQEL getIdxObj(const std::string& id) = 0;
    virtual POSIZIONE_FUNZQEL getIdxPos(const std::string& id) = 0;
    virtual u32 getIdxFrontRear(const std::string& id) = 0;
    // A new converter owned by the caller: decodes fid (the channel's own
    // function or one of its packet sub-fields) and converts to udm.
    virtual IConverter* CreateConverter(const s_qel_canale* ch, _t_qel_funpos fid, const std::string& udm,
                                        bool valore_ad_inizio, unsigned num_dec, eFormatoConv formato,
                                        unsigned width) = 0;
    // Thirteen output vectors of one type: a swapped pair compiles and silently exchanges two sets
    // of texts, so compare the order with this declaration at each call.
    virtual void GetValoriCampiFID(std::vector<std::string>& grandezze, std::vector<std::string>& oggetti,
                                   std::vector<std::string>& posizioni, std::vector<std::string>& dettagli,
                                   std::vector<std::string>& spec_gps, std::vector<std::string>& spec_laptime,
                                   std::vector<std::string>& spec_mylaps, std::vector<std::string>& etichette,
                                   std::vector<std::string>& inout, std::vector<std::string>& leftright,
                                   std::vector<std::string>& frontrear, std::vector<std::string>& updown,
                                   std::vector<std::string>& indici) = 0;
};

// The catalogue over a borrowed channel list; every answer comes from the
// constant tables.
class CFunzioni : public IFunzioni {
  public:
    CFunzioni();
    // The count belongs to the channels array and must not exceed its real length. The arrays stay
    // the caller's property.
    CFunzioni(s_qel_canale* channels, s_qel_canale_appdx* appendices, unsigned long count);
    // Defaulted because the class has no release of its own to do: the channel and appendix arrays
    // are borrowed, and freeing them here would take them from their owner.
    ~CFunzioni() override = default;

    // Unit text of an entry: the low bytes of its big-endian 16-bit characters
    // when wide_len is positive, else its 8-bit name.
    static std::string GetUDMUnicodeFromTableFw(const s_converter_data* cd);

    // From here on the overrides mirror IFunzioni. A method added there as pure virtual must be
    // added here too, otherwise this class becomes abstract and can no longer be created.
    s_qel_canale* getMatchCh(_t_qel_funpos fid) override;
    std::string getNomeFunzioneShort(_t_qel_funpos fid) override;
    std::string getNomeFunzione(_t_qel_funpos fid, bool tutti) override;
    _t_qel_funpos getFidEquivalente(_t_qel_funpos fid) override;
    std::string getUnitaBase(_t_qel_funpos fid) override;
    _t_qel_funpos getFidDaID(const std::string& id) override;
    const t_SFunzioneVistaro* getFunVecchiaVistarDaID(const std::string& id) override;
    const t_SFunzioneVistaro* getParamVistaro(_t_qel_funpos fid) override;
    const t_SFunzioneVistaro* getFirstFunzVisVistaro() override;
    const t_SFunzioneVistaro* getNextFunzVisVistaro() override;
    const t_SFunzioneVistaro* getFirstFunzVisVistaroEstese() override;
    const t_SFunzioneVistaro* getNextFunzVisVistaroEstese() override;
    void getSottoCampiGpsQelChs(std::list<s_qel_canale>& chs) override;
    void getSottoCampiLapTimeQelChs(std::list<s_qel_canale>& chs) override;
    void getSottoCampiRollingLapTimeQelChs(std::list<s_qel_canale>& chs) override;
    void getSottoCampiBestLapTimeQelChs(std::list<s_qel_canale>& chs) override;
    u32 getExtMisFunzIdx(_t_qel_funpos fid) override;
    u32 getLapFunzIdx(_t_qel_funpos fid) override;
    void getAllFunzVistaroBasePerSw(std::vector<const t_SFunzioneVistaro*>& v) override;
    void getAllFunzVistaroLapPerSw(std::vector<const t_SFunzioneVistaro*>& v) override;
    void getAllFunzVistaroSysTimePerSw(std::vector<const t_SFunzioneVistaro*>& v) override;
    void getAllFunzVistaroGpsPerSw(std::vector<const t_SFunzioneVistaro*>& v) override;
    void getAllFunzAddToVistaroBasePerSw(std::vector<const t_SFunzioneVistaro*>& v) override;
    std::string CheckStringaUdmCompatibile(_t_qel_funpos fid, const std::string& udm) override;
    int CheckNumDecimaliCompatibile(_t_qel_funpos fid, const std::string& udm, int ndec) override;
    int getNumDecimaliDefault(_t_qel_funpos fid, const std::string& udm) override;
    int getNumDecimaliMax(_t_qel_funpos fid, const std::string& udm) override;
    int getNumDecimaliMin(_t_qel_funpos fid, const std::string& udm) override;
    float getValoreAutoCal(_t_qel_funpos fid) override;
    void getFunzUIVs_Possibili(_t_qel_funpos fid, std::list<std::string>& udms) override;
    void getFunzUIVs(_t_qel_funpos fid, std::map<std::string, std::string>& udms,
                     bool solo_canonici) override;
    void getFunzioni(std::map<GRANDEZZA_FISICA_FUNZQEL, std::list<SFunzionePerGF>>& funzioni,
                     const std::set<unsigned>& fids) override;
    void getFunzDettagli(_t_qel_funpos fid, std::map<unsigned, std::string>& lati,
                         std::map<unsigned, std::string>& inout, int& valore1, int& valore2) override;
    void getAllPossibleParamConv(const std::string& udm,
                                 std::map<std::string, s_converter_data>& conv) override;
    void getAllPossibleUnits(std::vector<std::pair<GRANDEZZA_FISICA_FUNZQEL, std::string>>& udms) override;
    const s_converter_data* getAllParamConv(_t_qel_funpos fid, const std::string& udm) override;
    s_converter_data getParamConv(_t_qel_funpos fid, const std::string& da, const std::string& a) override;
    bool FunGetParamVistaro(int fid, int& parametro, float& scale, std::string& udm) override;
    void getCanaliGPS(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliLapTime(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliLapNum(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliLapTimeOstrel(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliLapNumOstrel(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliTotalOdometer(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliResettableOdometer(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliDisplayQel(std::map<unsigned, NomiDefaultCanale>& canali) override;
    void getCanaliMathIgnitionQel(std::map<unsigned, NomiDefaultCanale>& canali) override;
    std::string getStrPhi(GRANDEZZA_FISICA_FUNZQEL g) override;
    std::string getStrObj(OGGETTO_MISURATO_FUNZQEL o) override;
    std::string getStrPos(POSIZIONE_FUNZQEL p) override;
    std::string getXmlStrPhi(GRANDEZZA_FISICA_FUNZQEL g) override;
    std::string getXmlStrObj(OGGETTO_MISURATO_FUNZQEL o) override;
    void RiempiMapGrandezzaFisica(std::map<GRANDEZZA_FISICA_FUNZQEL, std::string>& m) override;
    GRANDEZZA_FISICA_FUNZQEL getIdxPhi(const std::string& id) override;
    OGGETTO_MISURATO_FUNZQEL getIdxObj(const std::string& id) override;
    POSIZIONE_FUNZQEL getIdxPos(const std::string& id) override;
    u32 getIdxFrontRear(const std::string& id) override;
    IConverter* CreateConverter(const s_qel_canale* ch, _t_qel_funpos fid, const std::string& udm,
                                bool valore_ad_inizio, unsigned num_dec, eFormatoConv formato,
                                unsigned width) override;
    void GetValoriCampiFID(std::vector<std::string>& grandezze, std::vector<std::string>& oggetti,
                           std::vector<std::string>& posizioni, std::vector<std::string>& dettagli,
                           std::vector<std::string>& spec_gps, std::vector<std::string>& spec_laptime,
                           std::vector<std::string>& spec_mylaps, std::vector<std::string>& etichette,
                           std::vector<std::string>& inout, std::vector<std::string>& leftright,
                           std::vector<std::string>& frontrear, std::vector<std::string>& updown,
                           std::vector<std::string>& indici) override;

  private:
    // Marks a walk that has not begun. Zero cannot serve, being the first valid index. Test for it
    // before adding to a cursor: as an unsigned 32-bit value it wraps to 0 when incremented.
    static constexpr u32 kCURSORE_NON_IMPOSTATO = 0xFFFFFFFFu;

    // Has no initialiser, so it is up to the constructors to set it up, including the one without
    // channels.
    tag_qel_funzioni m_lista;
    // The two cursors are separate, so a base walk and an extended walk can be under way together
    // on one object, but two walks of the same kind would disturb each other.
    u32 m_cursore_base = kCURSORE_NON_IMPOSTATO;
    u32 m_cursore_estese = kCURSORE_NON_IMPOSTATO;
};
