BUILD ?= build
JOBS ?= $(shell nproc)
RUNS ?= 10

.PHONY: deps configure build run test test-repeat theme-sheet bench-instructions clean

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-phone $(BUILD)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite RUNS times in a row, stopping at the first failure.
test-repeat: build
	@scripts/test-repeat $(BUILD) $(RUNS) $(JOBS)

# Instructions per pixel, frame and call under callgrind (installs valgrind and pixman when
# missing, builds the benchmarks).
bench-instructions: configure
	@scripts/bench-instructions $(BUILD)

theme-sheet: build
	@cmake --build $(BUILD) --target theme-sheet

clean:
	rm -rf $(BUILD)
