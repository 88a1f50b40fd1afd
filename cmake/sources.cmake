# Every source of the application library. Each area keeps its own list so that
# work on different areas touches different lines.
file(GLOB_RECURSE BEXLOR_LIB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
list(REMOVE_ITEM BEXLOR_LIB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp)
