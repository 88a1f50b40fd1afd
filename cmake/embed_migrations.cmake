# Script mode (cmake -P): turns the numbered schema scripts into one C++ source holding them as
# string views in order, so the program carries them and reads nothing from disk at run time.
#   SCRIPT_DIR  folder of the NNN_name.sql files
#   OUTPUT      the .cpp file to write
file(GLOB scripts "${SCRIPT_DIR}/*.sql")
list(SORT scripts)

set(delimiter "bexlor_sql")
set(body "")
set(names "")
set(expected 1)
foreach(script ${scripts})
  get_filename_component(name "${script}" NAME)
  if(NOT name MATCHES "^([0-9][0-9][0-9])_[a-z0-9_]+\\.sql$")
    message(FATAL_ERROR "Schema script ${name} is not named NNN_name.sql")
  endif()
  math(EXPR number "${CMAKE_MATCH_1}")
  if(NOT number EQUAL expected)
    message(FATAL_ERROR "Schema script ${name} is out of sequence: expected number ${expected}")
  endif()
  file(READ "${script}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "Schema script ${name} contains the raw-string delimiter")
  endif()
  string(APPEND body "// ${name}\nR\"${delimiter}(${text})${delimiter}\",\n")
  math(EXPR expected "${expected} + 1")
endforeach()
math(EXPR count "${expected} - 1")

file(WRITE "${OUTPUT}.tmp" "// Generated from src/db/migrations by cmake/embed_migrations.cmake. Do not edit.
#include \"db/migrations.hpp\"

#include <array>

#include \"db/connection.hpp\"

namespace db {
namespace {
constexpr std::array<std::string_view, ${count}> scripts = {
${body}};
static_assert(scripts.size() == schema_version, \"one schema script per version\");
}  // namespace

std::span<const std::string_view> migration_scripts() { return scripts; }

}  // namespace db
")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUTPUT}.tmp" "${OUTPUT}")
file(REMOVE "${OUTPUT}.tmp")
