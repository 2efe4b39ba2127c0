# Thin wrapper over CMake: `make run` builds the tool, prepares the French
# word list in run/ and starts the tool there; `make test` builds and runs
# every test.
BUILD ?= build
CMAKE_FLAGS ?=

.PHONY: all build run test clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --parallel

run: build
	scripts/prepare_list.sh run
	cd run && $(abspath $(BUILD))/mots

test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error

clean:
	rm -rf $(BUILD)
