# corvanta_system_part(NAME folder SOURCES ...): the object target of one folder of the system's own
# code, compiled with hidden symbols so that libcorvanta_patch.so shows only the exports.
function(corvanta_system_part)
    cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_library(corvanta_${P_NAME} OBJECT ${P_SOURCES})
    set_target_properties(corvanta_${P_NAME} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(corvanta_${P_NAME} PUBLIC ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR})
    target_link_libraries(corvanta_${P_NAME} PUBLIC corvanta_platform ${P_LIBS})
endfunction()
