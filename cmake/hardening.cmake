# Debian's hardening for the programs: stack protector, FORTIFY_SOURCE, stack clash protection,
# control-flow protection, PIE and full RELRO with immediate binding. The flags come from
# dpkg-buildflags (all hardening features) where it is installed, so a newer Debian's choices
# (such as FORTIFY_SOURCE=3) win; a fixed set fills in what it does not name. FORTIFY_SOURCE
# works only with optimisation, so it is left out of Debug builds.
include(CheckPIESupported)

set(ktb_hardening_fixed
  -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection -fcf-protection
  -Wformat -Werror=format-security)
set(ktb_hardening_link_fixed -Wl,-z,relro -Wl,-z,now)

# The flags that harden, out of what dpkg-buildflags says; optimisation, debug and path
# flags stay with the build type.
function(ktb_dpkg_hardening compile_var link_var)
  set(compile "")
  set(link "")
  find_program(KTB_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KTB_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${KTB_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        continue()
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag IN LISTS flags)
        if(flag MATCHES "^-Wl,-z,")
          list(APPEND link ${flag})
        elseif(flag MATCHES "^(-D_FORTIFY_SOURCE=|-fstack-|-fcf-protection|-Wformat|-Werror=format-security)")
          list(APPEND compile ${flag})
        endif()
      endforeach()
    endforeach()
  endif()
  set(${compile_var} ${compile} PARENT_SCOPE)
  set(${link_var} ${link} PARENT_SCOPE)
endfunction()

# `flag` is in `list` when a flag of the same name (before any '=') is.
function(ktb_has_flag list flag out)
  string(REGEX REPLACE "=.*" "" name "${flag}")
  set(found FALSE)
  foreach(f IN LISTS ${list})
    string(REGEX REPLACE "=.*" "" n "${f}")
    if(n STREQUAL name)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(ktb_enable_hardening)
  ktb_dpkg_hardening(compile link)
  foreach(flag IN LISTS ktb_hardening_fixed)
    ktb_has_flag(compile ${flag} found)
    if(NOT found)
      list(APPEND compile ${flag})
    endif()
  endforeach()
  foreach(flag IN LISTS ktb_hardening_link_fixed)
    if(NOT flag IN_LIST link)
      list(APPEND link ${flag})
    endif()
  endforeach()
  set(fortify ${compile})
  list(FILTER fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE=")
  list(FILTER compile EXCLUDE REGEX "^-D_FORTIFY_SOURCE=")
  add_compile_options(${compile})
  # Undefined first, as some compilers define it themselves.
  foreach(flag IN LISTS fortify)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;${flag}>")
  endforeach()
  add_link_options(${link})
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON PARENT_SCOPE)
  list(JOIN compile " " shown)
  list(JOIN link " " shown_link)
  message(STATUS "Hardening: ${shown} ${fortify} (not in Debug), ${shown_link}, PIE")
endfunction()
