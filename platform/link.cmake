# The keyboard link's platform side: keyboard cable device, serial ports, virtual line.
add_library(platform_link line.cc line_lock.cc tty_marks.cc vline.cc)
target_link_libraries(platform_link PUBLIC platform_base)
ktb_add_unit_tests(platform_link line_test.cc tty_marks_test.cc)
