# Read by cpack for each generator: the install components that go into its package.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_KTB_BUILD_DIR};ktb;Unspecified;/" "${CPACK_KTB_BUILD_DIR};ktb;debian;/")
else()
  set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CPACK_KTB_BUILD_DIR};ktb;Unspecified;/" "${CPACK_KTB_BUILD_DIR};ktb;doc;/")
endif()
