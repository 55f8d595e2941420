# A thin layer over CMake. `make run` builds and starts the program, `make test`
# builds and runs the tests; both first install the Debian packages they need.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure configure-sanitize build run test test-sanitize clean

all: build

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the program: the tests, fuzz and soak tools and the benchmark wait for
# `make test`.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnovik
	@$(BUILD_DIR)/tarnovik

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# The whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# less the tests labelled slow (the same arithmetic at its largest sizes).
configure-sanitize: deps
	@cmake -S . -B $(BUILD_DIR)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOVIK_SANITIZE=ON >/dev/null

test-sanitize: configure-sanitize
	@cmake --build $(BUILD_DIR)-sanitize -j $(JOBS)
	@ctest --test-dir $(BUILD_DIR)-sanitize --output-on-failure -j $(JOBS) -LE slow

clean:
	rm -rf $(BUILD_DIR)

# The program and its manual page, built without the tests in a build
# directory of their own, for `make install` (PREFIX, DESTDIR as usual:
# `make install PREFIX=/usr DESTDIR=/tmp/x`; the program stripped, as a
# package's is), `make uninstall`, which takes away what the last install put
# there, and `make package`, the Debian package by CPack, which it leaves in
# $(DIST_DIR). The program is built with
# the hardening Debian asks of a package: fortified libc calls and the whole
# relocation table read-only.
PREFIX ?= /usr/local
DIST_DIR ?= $(BUILD_DIR)-dist

.PHONY: dist-configure install uninstall package

dist-configure: deps
	@cmake -S . -B $(DIST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNOVIK_TESTS=OFF \
		-DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
		-DCMAKE_CXX_FLAGS="-D_FORTIFY_SOURCE=2" -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null

install: dist-configure
	@cmake --build $(DIST_DIR) -j $(JOBS) --target tarnovik
	@DESTDIR="$(DESTDIR)" cmake --install $(DIST_DIR) --prefix "$(PREFIX)" --strip

uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(DIST_DIR)/install_manifest.txt -P packaging/uninstall.cmake

package: dist-configure
	@tools/install-deps dpkg-dev
	@cmake --build $(DIST_DIR) -j $(JOBS) --target tarnovik tarnovik_debian_files
	@cd $(DIST_DIR) && cpack -G DEB

# The program in a web page, compiled to WebAssembly from the same sources:
# `make web` leaves the static site in $(BUILD_DIR)/web, `make serve-web`
# serves it on 127.0.0.1 with cross-origin isolation (so the form with
# threads runs), `make test-web` runs the tests under node and in headless
# Chromium. Each first installs what it needs (tools/install-deps --web).
WEB_PORT ?= 8000

.PHONY: web serve-web test-web

web:
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) tools/web-build

serve-web: web
	@node web/serve.mjs --root $(BUILD_DIR)/web --port $(WEB_PORT)

test-web: web configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target tarnovik
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) tools/web-test

# The program for Windows, cross-built with MinGW-w64 (the toolchain in
# cmake/toolchains/mingw-w64.cmake): `make windows` leaves
# $(BUILD_DIR)/windows/tarnovik.exe and tarnovik-<version>-win64.zip;
# `make test-windows` runs the unit, equality and dialogue tests under Wine,
# then the program itself under Wine on a pseudo-terminal and redirected,
# against the Linux program. Each first installs what it needs
# (tools/install-deps --windows: the cross compilers, Wine, GMP for
# MinGW-w64 built once, the build's own Wine prefix).
WINDOWS_DIR = $(BUILD_DIR)/windows
WINDOWS_HOST_DIR = $(BUILD_DIR)/windows-host
WINDOWS_WINEPREFIX = $(abspath $(BUILD_DIR))/windows-wine

.PHONY: windows-deps windows-configure windows test-windows

windows-deps:
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) tools/install-deps --windows

windows-configure: windows-deps
	@cmake -S . -B $(WINDOWS_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake \
		-DTARNOVIK_WINDOWS_DEPS=$(abspath $(BUILD_DIR))/windows-deps \
		-DTARNOVIK_WINEPREFIX=$(WINDOWS_WINEPREFIX) >/dev/null

windows: windows-configure
	@cmake --build $(WINDOWS_DIR) -j $(JOBS) --target tarnovik tarnovik_windows_zip

# A test under Wine that waits forever fails after 10 minutes instead of
# holding CI up.
test-windows: windows
	@cmake --build $(WINDOWS_DIR) -j $(JOBS)
	@ctest --test-dir $(WINDOWS_DIR) --output-on-failure -j $(JOBS) --timeout 600
	@cmake -S . -B $(WINDOWS_HOST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTARNOVIK_WINDOWS_PROGRAM=$(abspath $(WINDOWS_DIR))/tarnovik.exe \
		-DTARNOVIK_WINEPREFIX=$(WINDOWS_WINEPREFIX) >/dev/null
	@cmake --build $(WINDOWS_HOST_DIR) -j $(JOBS) --target tarnovik windows_program_tests
	@ctest --test-dir $(WINDOWS_HOST_DIR) --output-on-failure -j $(JOBS) -R '^Wine'
