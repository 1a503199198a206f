# Fails when a file includes a header of a layer above its own. The layers, from the bottom:
#   model <- suppliers <- search <- cart <- ui <- assembly <- app, cli
# A layer includes its own headers and those of the layers below; app and cli do not include each other.
# Tests in a layer's folder (tests/model, tests/suppliers/autoeuro, ...) keep to the same rule; the other
# test folders (cli, faults, hardening, qml, support) sit above everything.
#   cmake -DKORVALA_SOURCE_DIR=<repository> -P tests/CheckLayers.cmake
if(NOT KORVALA_SOURCE_DIR)
    get_filename_component(KORVALA_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

set(rank_model 0)
set(rank_suppliers 1)
set(rank_search 2)
set(rank_cart 3)
set(rank_ui 4)
set(rank_assembly 5)
set(rank_app 6)
set(rank_cli 6)

# Where a bare "Name.h" comes from when it is not beside the file that includes it: a folder on an include
# path of its own (the QML module's ScreenSetup.h, for one).
file(GLOB_RECURSE headers RELATIVE "${KORVALA_SOURCE_DIR}/src" "${KORVALA_SOURCE_DIR}/src/*.h")
foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    string(REGEX MATCH "^[^/]+" layer "${header}")
    set(layer_of_${name} "${layer}")
endforeach()

file(GLOB_RECURSE files RELATIVE "${KORVALA_SOURCE_DIR}"
    "${KORVALA_SOURCE_DIR}/src/*.h" "${KORVALA_SOURCE_DIR}/src/*.cpp"
    "${KORVALA_SOURCE_DIR}/tests/*.h" "${KORVALA_SOURCE_DIR}/tests/*.cpp")
set(violations "")
set(checked 0)
foreach(file IN LISTS files)
    string(REGEX MATCH "^(src|tests)/([^/]+)/" prefix "${file}")
    set(own "${CMAKE_MATCH_2}")
    if(NOT DEFINED rank_${own})
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    get_filename_component(directory "${KORVALA_SOURCE_DIR}/${file}" DIRECTORY)
    file(STRINGS "${KORVALA_SOURCE_DIR}/${file}" lines REGEX "^[ \t]*(#[ \t]*include|Q_MOC_INCLUDE)[ \t(]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
        set(layer "")
        if(EXISTS "${directory}/${included}")
            # Beside the file, or a path relative to it: the layer is where it lands.
            file(RELATIVE_PATH landed "${KORVALA_SOURCE_DIR}" "${directory}/${included}")
            if(landed MATCHES "^src/([^/]+)/")
                set(layer "${CMAKE_MATCH_1}")
            endif()
        elseif(included MATCHES "^([^/]+)/")
            set(layer "${CMAKE_MATCH_1}")
        elseif(DEFINED layer_of_${included})
            set(layer "${layer_of_${included}}")
        endif()
        if(NOT DEFINED rank_${layer} OR layer STREQUAL own)
            continue()
        endif()
        if(NOT rank_${layer} LESS rank_${own})
            list(APPEND violations "${file}: includes \"${included}\" (${own} may not include ${layer})")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "No source files under ${KORVALA_SOURCE_DIR}/src")
endif()
if(violations)
    list(JOIN violations "\n" text)
    message(FATAL_ERROR "Includes that climb a layer:\n${text}")
endif()
message(STATUS "${checked} files keep to their layers")
