# The embedded pages: scripts/build_pages.sh builds pages/ (npm) into pages/build, and
# bexlor-assetgen turns that folder into generated C++ that the library compiles in.
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

add_executable(bexlor-assetgen tools/assetgen/main.cpp)
target_include_directories(bexlor-assetgen PRIVATE src)
target_link_libraries(bexlor-assetgen PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM)

file(GLOB_RECURSE BEXLOR_PAGES_INPUTS CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/pages/src/* ${CMAKE_SOURCE_DIR}/pages/static/*)
list(APPEND BEXLOR_PAGES_INPUTS
  ${CMAKE_SOURCE_DIR}/pages/package.json ${CMAKE_SOURCE_DIR}/pages/package-lock.json
  ${CMAKE_SOURCE_DIR}/pages/svelte.config.js ${CMAKE_SOURCE_DIR}/pages/vite.config.js
  ${CMAKE_SOURCE_DIR}/scripts/build_pages.sh ${CMAKE_SOURCE_DIR}/scripts/npm_deps.sh)

set(BEXLOR_GENERATED ${CMAKE_BINARY_DIR}/generated)
# The stamp is the rule's output and asset_data.cpp its by-product, which the generator
# rewrites only on a change: Ninja then skips recompiling an unchanged table.
add_custom_command(
  OUTPUT ${BEXLOR_GENERATED}/assets.stamp
  BYPRODUCTS ${BEXLOR_GENERATED}/asset_data.cpp
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/build_pages.sh $<TARGET_FILE:bexlor-assetgen>
          ${BEXLOR_GENERATED}/asset_data.cpp
  COMMAND ${CMAKE_COMMAND} -E touch ${BEXLOR_GENERATED}/assets.stamp
  DEPENDS ${BEXLOR_PAGES_INPUTS} bexlor-assetgen
  COMMENT "Building the pages and the embedded asset table"
  VERBATIM)
add_custom_target(bexlor-pages DEPENDS ${BEXLOR_GENERATED}/assets.stamp)

target_sources(bexlor_accounting_lib PRIVATE ${BEXLOR_GENERATED}/asset_data.cpp)
add_dependencies(bexlor_accounting_lib bexlor-pages)
target_link_libraries(bexlor_accounting_lib PUBLIC PkgConfig::BROTLI PkgConfig::SODIUM)

# The test host answers every other GET with the embedded pages, as the window does.
target_sources(bexlor-testhost PRIVATE ${CMAKE_SOURCE_DIR}/tools/testhost/pages.cpp)
