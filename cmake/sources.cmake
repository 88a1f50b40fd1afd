# Every source of the application library: all of src/ except the entry point and
# the desktop platform layer (GTK, WebKit), which only the executable links.
file(GLOB_RECURSE BEXLOR_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
list(FILTER BEXLOR_LIB_SOURCES EXCLUDE REGEX "/src/platform/")
list(REMOVE_ITEM BEXLOR_LIB_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/main.cpp)
file(GLOB_RECURSE BEXLOR_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/*.cpp)
