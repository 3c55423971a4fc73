// Parser of legacy run data files: the run file read into its model, then its
// measures, laps, names, date, drag-run parameters and device identity copied
// into the parser; a GPS companion beside it adds a trace or a speed channel.
#pragma once

#include <string>

#include "Parser.h"

class CMvqMisura;
class CParsedChannel;
class IGestInfoWIP;
struct ST_RUNINFO_DRAG;

// Keys of the drag-run parameters.
namespace StringheDatiMvq {
extern const std::string WIND_DIRECTION_NAME;
extern const std::string WIND_SPEED_NAME;
extern const std::string WEATHER_NAME;
extern const std::string AIR_TEMPERATURE_NAME;
extern const std::string HUMIDITY_NAME;
extern const std::string BAROMETER_NAME;
extern const std::string CORRECTED_AIR_FACTOR_NAME;
extern const std::string DENSITY_ALTITUDE_NAME;
extern const std::string AIR_DENSITY_RATIO_NAME;
extern const std::string DEW_POINT_NAME;
extern const std::string WEATHER_COMMENTS_NAME;
extern const std::string EVENT_NAME;
extern const std::string RUN_NAME;
extern const std::string DRIVE_GEAR_TEETH_NAME;
extern const std::string DRIVEN_GEAR_TEETH_NAME;
extern const std::string WHEEL_CIRCUMFERENCE_NAME;
extern const std::string GENERAL_COMMENTS_NAME;
extern const std::string LANE_NAME;
extern const std::string DIAL_IN_NAME;
extern const std::string REACTION_NAME;
extern const std::string FEET_60_NAME;
extern const std::string FEET_330_NAME;
extern const std::string MILE_1_8TH_ET_NAME;
extern const std::string ET_PREDICTION_NAME;
extern const std::string FEET_330_MPH_NAME;
extern const std::string MILE_1_8TH_MPH_NAME;
extern const std::string SHIFT_RPM_NAME;
extern const std::string SHIFT_RPM_DISTANCE_NAME;
extern const std::string SHIFT_RPM_TIME_NAME;
extern const std::string RPM_SHAFT_1_1_NAME;
extern const std::string RPM_SHAFT_1_1_DISTANCE_NAME;
extern const std::string RPM_SHAFT_1_1_TIME_NAME;
extern const std::string TIME_CAR_REACTION_NAME;
extern const std::string PERFORMANCE_COMMENTS_NAME;
extern const std::string MAXIMUM_RPM_NAME;
extern const std::string MAXIMUM_EGT_NAME;
extern const std::string MAXIMUM_CHT_NAME;
extern const std::string READINGS_COMMENT_NAME;
extern const std::string LAUNCH_RPM_NAME;
extern const std::string LAUNCH_EGT_NAME;
extern const std::string LAUNCH_CHT_NAME;
extern const std::string SETTINGS_COMMENT_NAME;
}  // namespace StringheDatiMvq

class CParserMvq : public CParser {
  public:
    CParserMvq(IGestInfoWIP& sink, const std::string& path);
    ~CParserMvq() override;

    // 1 when the run file was read, 0 (nothing taken from it) when not.
    int ParsaFile() override;
    eVqFormatiInput GetInputFileFormat() override { return kVqFormatoMvq; }

    // Function identifier of the channel from the measure name, for the
    // logger types that name their measures so.
    void RicavaFID(u32 loggerType, CMvqMisura* m, CParsedChannel* c);
    void RicavaFID_JrDrag(CMvqMisura* m, CParsedChannel* c);
    // Name of a venue code; empty outside the table.
    static std::string RicavaTipoProva(int code);
    // Attaches the drag-run parameters of a run record; returns empty.
    std::string EstraiDatiDragster(ST_RUNINFO_DRAG& r);

  private:
    IGestInfoWIP& m_sink;
};
