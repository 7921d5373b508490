BUILD_DIR ?= build

.PHONY: all build test play bench clean

all: build

build:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(BUILD_DIR) -j$$(nproc)

# Builds and runs every test: unit, scenario and end-to-end.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j$$(nproc)

# Builds and starts a local game at this terminal, from a working folder of
# its own (play/), so the door's files land there and not in the sources.
play: build
	mkdir -p play
	test -f play/PELKORN.CFG || cp sample/PELKORN.CFG play/PELKORN.CFG
	test -f play/DOOR.SYS || cp sample/DOOR.SYS play/DOOR.SYS
	cd play && PELKORN_CONSOLE=utf8 ../$(BUILD_DIR)/pelkorn PELKORN.CFG

clean:
	rm -rf $(BUILD_DIR)
