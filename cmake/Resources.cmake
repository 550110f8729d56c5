# The embedded resources, compiled into the BinaryData set. Each file is
# copied under its resource name first, so that the generated identifiers are
# the resource names (temp_binary_data_18 and so on) whatever the file is
# called in the repository. The bitmaps under artwork/ are drawn by
# tools/artwork (`cmake --build build --target artwork` redraws them).

set(ZENTRILE_RESOURCE_FILES
    1 OpenSans-Semibold.ttf
    2 artwork/switch-boost.png
    3 artwork/button-delete.png
    4 artwork/knob-dry-mix.png
    5 artwork/knob-high-pass.png
    6 artwork/knob-input-trim.png
    7 artwork/knob-drive.png
    8 artwork/meter-left.png
    9 artwork/button-previous.png
    10 artwork/toggle-link.png
    11 artwork/knob-low-pass.png
    12 artwork/knob-output-trim.png
    13 artwork/knob-output.png
    14 artwork/meter-right.png
    15 artwork/button-next.png
    16 artwork/button-save.png
    17 artwork/background.png
    18 Wm31.json
    19 Wm32.json
    20 Wm33.json
    21 Wm34.json
    22 Wm35.json)

set(resource_sources)
list(LENGTH ZENTRILE_RESOURCE_FILES resource_item_count)
math(EXPR last_item "${resource_item_count} - 1")
foreach(index RANGE 0 ${last_item} 2)
    math(EXPR name_index "${index} + 1")
    list(GET ZENTRILE_RESOURCE_FILES ${index} number)
    list(GET ZENTRILE_RESOURCE_FILES ${name_index} file_name)
    set(source "${CMAKE_SOURCE_DIR}/resources/${file_name}")
    set(copy "${CMAKE_BINARY_DIR}/resources/temp_binary_data_${number}")
    configure_file("${source}" "${copy}" COPYONLY)
    list(APPEND resource_sources "${copy}")
endforeach()

juce_add_binary_data(ZentrileBinaryData
    NAMESPACE BinaryData
    HEADER_NAME BinaryData.h
    SOURCES ${resource_sources})

target_link_libraries(Zentrile PUBLIC ZentrileBinaryData)
