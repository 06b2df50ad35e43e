# Sourced by the scripts that need Debian packages: ensure_packages installs
# the missing ones when run as root, and otherwise names them and stops.
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  ((${#missing[@]})) || return 0
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# The package of the sanitizer and libFuzzer runtimes that the installed
# clang links with. Debian names it after clang's major version
# (libclang-rt-19-dev for clang 19), which changes from release to release,
# so it is read from `clang --version` when the script runs.
clang_runtime_package() {
  local major
  major=$(clang --version 2>/dev/null | sed -n '1s/.*clang version \([0-9][0-9]*\)\..*/\1/p')
  if [[ -z $major ]]; then
    echo "cannot tell the version of clang: $(clang --version 2>&1 | head -n 1)" >&2
    return 1
  fi
  echo "libclang-rt-$major-dev"
}
