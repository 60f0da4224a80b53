# Shared steps of run.sh and test.sh: system packages, Node, the web build and the
# native build. Sourced; expects ROOT to be the repository root.

DEB_PACKAGES=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev libdbus-1-dev
  nlohmann-json3-dev libcurl4-openssl-dev libbrotli-dev libasio-dev libgtest-dev
  xvfb xauth dbus webkit2gtk-driver chromium
)
BUILD_DIR="$ROOT/build"

missing_packages() {
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
  done
}

# Installs what is missing when we are root; otherwise says exactly what to run.
ensure_packages() {
  local wanted=("${DEB_PACKAGES[@]}")
  command -v node >/dev/null 2>&1 || wanted+=(nodejs)
  command -v npm >/dev/null 2>&1 || wanted+=(npm)
  local missing
  missing=$(missing_packages "${wanted[@]}" | tr '\n' ' ')
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: $missing"
    apt-get update -qq
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
  else
    echo "Missing system packages. Install them with:"
    echo "  sudo apt-get install -y $missing"
    exit 1
  fi
}

ensure_node() {
  local major
  major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
  if [ "$major" -lt 20 ]; then
    echo "Node.js 20 or newer is required (found $(node --version 2>/dev/null || echo none))."
    exit 1
  fi
}

# Installs the front end's dependencies only when the lock file changed since.
build_web() {
  local stamp="$ROOT/web/node_modules/.package-lock.json"
  if [ ! -f "$stamp" ] || [ "$ROOT/web/package-lock.json" -nt "$stamp" ]; then
    npm --prefix "$ROOT/web" ci --no-audit --no-fund
  fi
  npm --prefix "$ROOT/web" run build
}

build_native() {
  cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$BUILD_DIR" -j "$(nproc)"
}

prepare() {
  ensure_packages
  ensure_node
  build_web
  build_native
}

# Runs a command under a session bus and a virtual screen when there is no display.
with_desktop() {
  if [ -n "${DISPLAY:-}" ]; then
    "$@"
  else
    dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
  fi
}
