# inkharbor_version: the header every program includes for its --version line.
configure_file(${CMAKE_CURRENT_LIST_DIR}/inkharbor_version.h.in
               ${PROJECT_BINARY_DIR}/generated/inkharbor_version.h @ONLY)
add_library(inkharbor_version INTERFACE)
target_include_directories(inkharbor_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
