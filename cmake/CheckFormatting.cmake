# Runs clang-format in check mode over every C++ file of ours; fails on any difference.
file(GLOB_RECURSE files
    "${ROOT}/source/*.h" "${ROOT}/source/*.cpp"
    "${ROOT}/formats/*.h" "${ROOT}/formats/*.cpp"
    "${ROOT}/resources/*.h" "${ROOT}/resources/*.cpp"
    "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp"
    "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp")
list(FILTER files EXCLUDE REGEX "/shim/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang-format finds files to reformat (run clang-format -i on them)")
endif()
