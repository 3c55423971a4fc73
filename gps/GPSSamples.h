// One GPS solution trace: checked insertion of logged solutions, statistics
// and reports, and the channels derived from its good solutions.
#pragma once

#include <ctime>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "StatisticheGPS.h"
#include "qel_gps_conv_utils.h"
#include "qel_types.h"

// A reference position: ECEF (m), then latitude, longitude (degrees) and
// height (m). A latitude or longitude of exactly 0 marks it as not computed.
struct SRefPosRototraslazione {
    double x;
    double y;
    double z;
    double lat;
    double lon;
    double h;

    SRefPosRototraslazione() : x(0.0), y(0.0), z(0.0), lat(0.0), lon(0.0), h(0.0) {}
};

// Index of a derived float channel in the output vector.
enum GPSDynamicChannelsIDFloat_t : int {
    GPS_DYN_SPEED = 0,
    GPS_DYN_NSAT = 1,
    GPS_DYN_LATACC = 2,
    GPS_DYN_LONACC = 3,
    GPS_DYN_SLOPE = 4,
    GPS_DYN_HEADING = 5,
    GPS_DYN_GYRO = 6,
    GPS_DYN_ALTITUDE = 7,
    GPS_DYN_POSACCURACY = 8,
    GPS_DYN_SPDACCURACY = 9,
    GPS_DYN_RADIUS = 10,
    GPS_DYN_FLOAT_SLOTS = 13,  // entries of the float output vector
    GPS_DYN_FLOAT_UNKNOWN = 13
};

// Index of a derived double channel in the output vector.
enum GPSDynamicChannelsIDDouble_t : int {
    GPS_DYN_LATITUDE = 0,
    GPS_DYN_LONGITUDE = 1,
    GPS_DYN_DOUBLE_SLOTS = 2,
    GPS_DYN_DOUBLE_UNKNOWN = 2
};

// One channel resampled on a time grid.
template <typename T>
struct SValoriGpsChanBase {
    std::string nome;
    std::string udm;
    u32 funzione;
    u32 flags;
    T minimo;     // smallest value appended so far
    T massimo;    // largest value appended so far
    T range_min;  // nominal range
    T range_max;
    std::vector<T> valori;

    SValoriGpsChanBase()
        : funzione(0),
          flags(0),
          minimo(std::numeric_limits<T>::max()),
          massimo(std::numeric_limits<T>::lowest()),
          range_min(0),
          range_max(0) {}

    // Appends a value and widens the running minimum and maximum.
    void Aggiungi(T v) {
        valori.push_back(v);
        if (v < minimo) minimo = v;
        if (v > massimo) massimo = v;
    }
};

struct SValoriGpsChanFloat : public SValoriGpsChanBase<float> {
    static std::string GetExpectedDynChanName(GPSDynamicChannelsIDFloat_t id);
    static GPSDynamicChannelsIDFloat_t GetDynamicChannelId(const std::string& name);
};

struct SValoriGpsChanDouble : public SValoriGpsChanBase<double> {
    static std::string GetExpectedDynChanName(GPSDynamicChannelsIDDouble_t id);
    static GPSDynamicChannelsIDDouble_t GetDynamicChannelId(const std::string& name);
};

class IVqGpsTrace {
  public:
    virtual ~IVqGpsTrace() {}

    // Appends a pointer to every stored good solution, in order.
    virtual void GetGoodSamples(std::vector<const _t_QEL_GPS_SOL_Msg*>& out) const = 0;
    // Derived channels every `period` µs (see CGPSSamples). Returns false only
    // when the grid could not be allocated; the outputs are then empty.
    virtual bool GetValoriDinamicaEvery(u64 period, u64 from, u64 to,
                                        std::vector<SValoriGpsChanFloat>& floats,
                                        std::vector<SValoriGpsChanDouble>& doubles,
                                        std::vector<u64>& times) = 0;
    // Sample and hold of the stored records; appends to out.
    virtual void GetValoriEvery(u64 period, u64 from, u64 to, std::vector<_t_QEL_GPS_SOL_Msg>& out) = 0;
    // Mean pAcc (cm) of the good solutions, 0.0 when there is none.
    virtual double GetAccuracy() const = 0;
    // The stored barycentre.
    virtual SRefPosRototraslazione GetRefPos() const = 0;
    // The geometric centre, computed first when not yet known.
    virtual SRefPosRototraslazione GetGeometricCenter() = 0;
    virtual void SetRotoTxCenter(const SRefPosRototraslazione& c) = 0;
    // Date of the first good solution (GPS time, no leap seconds removed).
    virtual bool GetDataOra(tm& out) const = 0;

    // Centre of the ECEF box of the good solutions.
    static void ComputeGeometricCenter(const std::vector<_t_QEL_GPS_SOL_Msg>& records,
                                       SRefPosRototraslazione& out);
};

class CGPSSamples : public IVqGpsTrace {
  public:
    explicit CGPSSamples(const u8* dataBase);
    ~CGPSSamples() override;
    // The address from which record offsets are counted; a reader whose
    // buffer moves sets it anew.
    void SetDataBase(const u8* dataBase) { m_dataBase = dataBase; }

    CGPSSamples(const CGPSSamples&) = delete;
    CGPSSamples& operator=(const CGPSSamples&) = delete;

    void GetGoodSamples(std::vector<const _t_QEL_GPS_SOL_Msg*>& out) const override;
    bool GetValoriDinamicaEvery(u64 period, u64 from, u64 to, std::vector<SValoriGpsChanFloat>& floats,
                                std::vector<SValoriGpsChanDouble>& doubles, std::vector<u64>& times) override;
    void GetValoriEvery(u64 period, u64 from, u64 to, std::vector<_t_QEL_GPS_SOL_Msg>& out) override;
    double GetAccuracy() const override;
    SRefPosRototraslazione GetRefPos() const override;
    SRefPosRototraslazione GetGeometricCenter() override;
    void SetRotoTxCenter(const SRefPosRototraslazione& c) override;
    bool GetDataOra(tm& out) const override;

    // Appends copies of the good solutions to a new array that replaces
    // `array` (the caller frees it with delete[]); count becomes the total.
    virtual void GetGoodSamples(_t_QEL_GPS_SOL_Msg*& array, u32& count) const;

    // Insertion of a record found in a file image; t is the caller's logger
    // time in µs. True when the record was stored with a correct clock.
    bool AddSampleQelByPtr(u64 t, const u8* p, u32 len);
    void AddSampleQelByHandle(const _t_QEL_GPS_SOL_Msg& r);
    void AddSampleUbxByHandle(u32 ms, const _t_UBX_NAV_SOL_Msg& sol);

    // Shifts every stored logger time by (tTo - tFrom) µs, in whole ms.
    void ImpostaNuovoInizio(u64 tFrom, u64 tTo);
    // Rewrites every record's GPS week and time of week from the logger time.
    u32 ImpostaNuovoStartDopoGPS(u32 start, s16 week, u32 tow);

    u64 GetTempoMinimo() const;
    u64 GetTempoMassimo() const;
    void GetUltimoTempoGPS(s16& week, u32& tow) const;
    bool IsTracciaValida() const;

    void StampaStatGPSinDati(std::ostream& out) const;
    static void StampaStatGPS(const std::string& title, std::ostream& out, const SStatGPS& stat);
    void StampaCampGPS(std::ostream& out, const std::vector<u32>& lapTimes, _t_s_ll_i ref) const;
    static void StampaCampione(std::ostream& out, const _t_QEL_GPS_SOL_Msg* r, u32 prevMs, u32 prevItow,
                               const _t_s_ll_d& ref);

    // Derived data of the good solutions (computed once).
    void CalcolaSamplesQeL();
    void CalcolaBaricentroLLA();

    // Turn radius (m) from a speed (m/s) and a yaw rate (deg/s), with the
    // deg/s to rad/s gain: 100000 at zero yaw rate, otherwise in [1, 100000]
    // or 0 at zero speed.
    static float RaggioCurva(float speed, float yawRate, float gain);

    static bool Interpolate(const _t_QEL_GPS_SOL_Msg& a, const _t_QEL_GPS_SOL_Msg& b, u64 t,
                            _t_QEL_GPS_SOL_Msg& out);

    const std::vector<_t_QEL_GPS_SOL_Msg>& GetCampioni() const { return m_campioni; }
    const _t_QEL_GPS_SOL_Msg& GetUltimoCampione() const { return m_ultimo; }
    const SStatGPS& GetStatistiche() const { return m_stat; }
    u32 GetNumGood() const { return m_numGood; }
    SRefPosRototraslazione GetRotoTxCenter() const { return m_rotoTx; }

  private:
    void ApplicaRestart(u32 ms);

    _t_QEL_GPS_SOL_Msg m_ultimo;
    std::vector<_t_QEL_GPS_SOL_Msg> m_campioni;
    u32 m_numGood;
    SRefPosRototraslazione m_baricentro;
    SRefPosRototraslazione m_centroGeometrico;
    SRefPosRototraslazione m_rotoTx;

    std::vector<u64> m_tempi_us;
    u64 m_tempoMassimo_us = 0;  // the latest of m_tempi_us
    std::vector<double> m_tempi_s;
    std::vector<_t_s_ecef_d> m_ecefPos;
    std::vector<_t_s_ecef_d> m_ecefVel;
    std::vector<_t_s_lla_d> m_lla;
    std::vector<_t_s_enu_d> m_enuPos;
    std::vector<_t_s_enu_d> m_enuVel;
    std::vector<_t_s_gps_kin_par> m_kin;
    std::vector<_t_s_gps_nav_par> m_nav;
    std::vector<_t_s_gps_dyn_par> m_dyn;

    SStatGPS m_stat;
    const u8* m_dataBase;
};
