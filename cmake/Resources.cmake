# The embedded resources, compiled into the BinaryData set. The list of files
# and the code that makes the set out of them are in BinaryDataCode.cmake; the
# assembly is written for the platform's object format (Mach-O on Apple's
# systems, ELF elsewhere).

include("${CMAKE_CURRENT_LIST_DIR}/BinaryDataCode.cmake")

set(code_dir "${CMAKE_BINARY_DIR}/ZentrileBinaryData")
zentrile_write_binary_data_code("${CMAKE_SOURCE_DIR}/resources" "${CMAKE_BINARY_DIR}/resources" "${code_dir}")

# The assembler reads the copies itself: it runs again when one changes.
set_source_files_properties("${code_dir}/BinaryDataBytes.S" PROPERTIES OBJECT_DEPENDS "${ZENTRILE_RESOURCE_COPIES}")

add_library(ZentrileBinaryData STATIC "${code_dir}/BinaryData.cpp" "${code_dir}/BinaryDataBytes.S")
target_include_directories(ZentrileBinaryData INTERFACE "${code_dir}")
set_target_properties(ZentrileBinaryData PROPERTIES POSITION_INDEPENDENT_CODE ON)

target_link_libraries(Zentrile PUBLIC ZentrileBinaryData)
