# The prepared fixed sales-tax tables of the tax card's fixed-tax dialog, one
# file a listed rate, generated from the same list the dialog compiles in.
set(_kv_fixtax_csv ${CMAKE_CURRENT_SOURCE_DIR}/tax/fixed-tax-rates.csv)
file(STRINGS ${_kv_fixtax_csv} _kv_fixtax_lines REGEX "^[0-9][0-9],")
set(_kv_fixtax_files "")
foreach(_kv_line IN LISTS _kv_fixtax_lines)
  string(REGEX REPLACE "^([0-9][0-9]),[^,]*,([0-9][0-9]),.*$" "DATA/Tax-Data/ft\\1\\2.dat" _kv_file "${_kv_line}")
  list(APPEND _kv_fixtax_files ${_kv_file})
endforeach()
kv_stage_generated(OUTPUT ${_kv_fixtax_files} CLASS shipped
  COMMAND fixtaxgen files ${_kv_fixtax_csv} ${KV_INSTALL_DIR}/DATA/Tax-Data
  DEPENDS fixtaxgen ${_kv_fixtax_csv})
