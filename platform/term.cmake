# Screen, keys and mouse: the video buffer, the ncursesw presenter, terminal input decoding,
# the mouse driver state, the bell and the headless console for tests.
set(CURSES_NEED_NCURSES TRUE)
set(CURSES_NEED_WIDE TRUE)
find_package(Curses REQUIRED)
if(KTB_STATIC)
  # The archive of ncursesw leaves the terminal database's functions to libtinfo.
  find_library(KTB_TINFO_LIBRARY tinfo REQUIRED)
  list(APPEND CURSES_LIBRARIES ${KTB_TINFO_LIBRARY})
endif()

add_library(platform_term
  console.cc
  bios_keys.cc
  term_input.cc
  headless_console.cc
  terminal_console.cc)
target_include_directories(platform_term PUBLIC ${CMAKE_SOURCE_DIR})
target_include_directories(platform_term PRIVATE ${CURSES_INCLUDE_DIRS})
target_link_libraries(platform_term PUBLIC platform_base PRIVATE ${CURSES_LIBRARIES})

ktb_add_unit_tests(platform_term term_input_test.cc console_test.cc)

# Fuzz target of the terminal input decoder.
ktb_add_fuzzer(term_input_fuzzer term_input_fuzzer.cc platform_term)
