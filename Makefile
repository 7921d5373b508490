BUILD_DIR ?= build
# make play builds the door alone, in a folder of its own, with nothing but
# cmake, make and g++: no test library is needed or configured.
PLAY_BUILD_DIR ?= build-play
# Where `make install` puts the door; DESTDIR stages it for a package.
PREFIX ?= /usr/local
DESTDIR ?=
INSTALL_BUILD_DIR ?= build-release

.PHONY: all build test play bench clean install deb deb-test

all: build

# The door and, when their libraries are installed, the tests.
build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD_DIR) -j$$(nproc)

# Installs the test libraries when they are missing (as root; any other
# user is told the command), then builds with warnings as errors and runs
# every test: unit, scenario and end-to-end. The package's test, which
# needs the package, is `make deb-test`'s.
test:
	tools/packages.sh test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DPELKORN_TESTS=ON \
	  -DPELKORN_WERROR=ON
	cmake --build $(BUILD_DIR) -j$$(nproc)
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$$(nproc) -LE package

# Builds and starts a local game at this terminal, from a working folder of
# its own (play/), so the door's files land there and not in the sources.
# The day's play log is cleared first, so every `make play` gets its game;
# the high scores stay.
play:
	cmake -S . -B $(PLAY_BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DPELKORN_TESTS=OFF
	cmake --build $(PLAY_BUILD_DIR) -j$$(nproc) --target pelkorn
	mkdir -p play
	test -f play/PELKORN.CFG || cp sample/PELKORN.CFG play/PELKORN.CFG
	test -f play/DOOR.SYS || cp sample/DOOR.SYS play/DOOR.SYS
	rm -f play/TODAY.DAT
	@rows=$$(stty size </dev/tty 2>/dev/null | cut -d' ' -f1); \
	if [ -n "$$rows" ] && [ "$$rows" -lt 25 ]; then \
	  echo "This terminal has $$rows rows; the door needs 25 (80 by 25):"; \
	  echo "the sysop's status bar is on row 25. Make the window taller,"; \
	  echo "or press Enter to play anyway (Ctrl-C stops)."; \
	  read -r answer </dev/tty; \
	fi
	cd play && PELKORN_CONSOLE=utf8 ../$(PLAY_BUILD_DIR)/pelkorn PELKORN.CFG

# Builds the door optimised and installs it with its manual page, a sample
# configuration and the sysop guide under $(DESTDIR)$(PREFIX).
install:
	cmake -S . -B $(INSTALL_BUILD_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DPELKORN_TESTS=OFF
	cmake --build $(INSTALL_BUILD_DIR) -j$$(nproc) --target pelkorn
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package (debhelper, from debian/): built from a copy of the
# tree in $(DEB_BUILD_DIR), where the .deb lands, so nothing is written
# beside the tree; then lintian, whose errors and warnings fail it.
DEB_BUILD_DIR ?= build-deb
deb:
	tools/packages.sh deb
	rm -rf $(DEB_BUILD_DIR)
	mkdir -p $(DEB_BUILD_DIR)/pelkorn
	tar -c --exclude=./.git --exclude='./build*' --exclude=./play \
	  --exclude=./fuzz/out . | tar -x -C $(DEB_BUILD_DIR)/pelkorn
	cd $(DEB_BUILD_DIR)/pelkorn && dpkg-buildpackage -b -us -uc
	lintian --fail-on error,warning $(DEB_BUILD_DIR)/pelkorn_*.changes
	@ls $(DEB_BUILD_DIR)/pelkorn_*.deb

# Builds the package, then installs it into a fresh Debian root made with
# debootstrap and plays a visit there as a BBS's user: the package's test.
# It needs root and a Debian mirror; without them it is skipped, saying why.
deb-test: deb
	tools/packages.sh test
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug -DPELKORN_TESTS=ON \
	  -DPELKORN_WERROR=ON
	cmake --build $(BUILD_DIR) -j$$(nproc) --target pelkorn_package_tests
	PELKORN_DEB="$$(ls $(CURDIR)/$(DEB_BUILD_DIR)/pelkorn_*.deb)" \
	  ctest --test-dir $(BUILD_DIR) --output-on-failure -L package

# Builds the release binary and the benchmarks in a folder of their own and
# prints every figure with its budget (about four and a half minutes).
BENCH_DIR ?= build-bench
bench:
	tools/packages.sh bench
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DPELKORN_TESTS=OFF
	cmake --build $(BENCH_DIR) -j$$(nproc) --target pelkorn_bench
	bench/run.sh $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(PLAY_BUILD_DIR) $(INSTALL_BUILD_DIR) $(BENCH_DIR) \
	  $(DEB_BUILD_DIR)
