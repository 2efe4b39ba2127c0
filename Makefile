# For those who have make: the same two commands as ./run.sh and ./test.sh.
#   make run     builds the tool, prepares the French word list in run/ and starts it
#   make test    builds and runs every test
BUILD ?= build
CMAKE_FLAGS ?=
export BUILD CMAKE_FLAGS

.PHONY: run test clean

run:
	./run.sh

test:
	./test.sh

clean:
	rm -rf $(BUILD)
