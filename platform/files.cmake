# File access by DOS-style names and the one file-writing policy.
add_library(platform_files files.cc file_writer.cc path_at.cc printer.cc)
target_include_directories(platform_files PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_files PUBLIC platform_base)
ktb_add_unit_tests(platform_files files_test.cc file_writer_test.cc printer_test.cc)
