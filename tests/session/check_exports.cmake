# Fails unless the dynamic symbols defined by LIB are exactly the C interface.
set(expected
  get_library_date get_library_time open_file close_file_n close_file_i
  get_vehicle_name get_track_name get_racer_name get_championship_name get_venue_type_name get_date_and_time
  get_laps_count get_lap_info
  get_channels_count get_channel_name get_channel_units get_channel_samples_count get_channel_samples
  get_lap_channel_samples_count get_lap_channel_samples
  get_GPS_channels_count get_GPS_channel_name get_GPS_channel_units get_GPS_channel_samples_count
  get_GPS_channel_samples get_lap_GPS_channel_samples_count get_lap_GPS_channel_samples
  get_GPS_raw_channels_count get_GPS_raw_channel_name get_GPS_raw_channel_units get_GPS_raw_channel_samples_count
  get_GPS_raw_channel_samples get_lap_GPS_raw_channel_samples_count get_lap_GPS_raw_channel_samples)
list(LENGTH expected n)
if(NOT n EQUAL 34)
  message(FATAL_ERROR "expected list holds ${n} names")
endif()

execute_process(COMMAND nm -D --defined-only ${LIB} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(found)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
    set(name "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "@.*$" "" name "${name}")
    list(APPEND found "${name}")
  endif()
endforeach()
list(SORT found)
list(REMOVE_DUPLICATES found)
list(SORT expected)
if(NOT found STREQUAL expected)
  set(extra ${found})
  list(REMOVE_ITEM extra ${expected})
  set(missing ${expected})
  if(found)
    list(REMOVE_ITEM missing ${found})
  endif()
  message(FATAL_ERROR "exported symbols differ\n  extra: ${extra}\n  missing: ${missing}")
endif()

# The test-only parser hook of the static build is nowhere in the library.
execute_process(COMMAND nm -C ${LIB} OUTPUT_VARIABLE all)
if(all MATCHES "TelvanoSetFabbricaParserPerTest")
  message(FATAL_ERROR "the test hook is in the shared library")
endif()
message(STATUS "exported: ${n} symbols, as expected")
