# File access by DOS-style names and atomic file replacement.
add_library(platform_files files.cc printer.cc)
target_include_directories(platform_files PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_files PUBLIC platform_base)
ktb_add_unit_tests(platform_files files_test.cc printer_test.cc)
