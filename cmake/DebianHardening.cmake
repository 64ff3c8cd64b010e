# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: fortified functions, the stack protector, read-only relocations
# bound at start, format checks. The program is a position-independent
# executable as Qt asks anyway.
option(QUORVELLE_DEB_HARDENING "Build with the flags dpkg-buildflags gives (hardening=+all)" OFF)
if(QUORVELLE_DEB_HARDENING)
  find_program(QUORVELLE_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${QUORVELLE_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE QUORVELLE_DEB_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${QUORVELLE_DEB_CPPFLAGS} ${QUORVELLE_DEB_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${QUORVELLE_DEB_LDFLAGS}")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
endif()
