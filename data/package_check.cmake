# Read by cpack before it makes a package: a Debian package must install under /usr, which the
# build chooses when it is configured (the engine reads its system configuration from the
# sysconfdir of that prefix, /etc/torvik for /usr).
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "a Debian package installs under /usr: configure the build with "
                      "-DCMAKE_INSTALL_PREFIX=/usr (this one has ${CPACK_PACKAGING_INSTALL_PREFIX})")
endif()
# A package runs on machines other than the one that built it: never tuned for this processor.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TORVIK_NATIVE)
  message(FATAL_ERROR "a Debian package must run on every x86-64 machine: configure the build with "
                      "-DTORVIK_NATIVE=OFF (this one is tuned for the build machine)")
endif()
