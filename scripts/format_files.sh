# Sourced by format.sh and check_format.sh from the top of the tree: the files each formatter
# owns, from git's view of the tree (tracked and new files, never ignored ones such as out/).
cxx_files() {
  git ls-files --cached --others --exclude-standard -- '*.cpp' '*.hpp' '*.h'
}
# Run inside pages/, where prettier finds its plugin: the pages, and the browser tests written
# in the same style under the same configuration.
page_files() {
  git ls-files --cached --others --exclude-standard -- \
    '*.js' '*.svelte' '*.css' '*.html' '../tests/browser/*.js' |
    grep -v -e '^build/' -e '^\.svelte-kit/' || true
}
prettier=(node node_modules/prettier/bin/prettier.cjs --config .prettierrc.json)
# The formatter of Debian 12; another version lays some lines out differently.
clang_format="${CLANG_FORMAT:-clang-format-14}"
command -v "$clang_format" >/dev/null || clang_format=clang-format
