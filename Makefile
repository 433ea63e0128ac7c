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

theme-sheet: build
	@cmake --build $(BUILD) --target theme-sheet

# Instructions per frame of the frame benchmarks (callgrind; installs valgrind if missing).
bench-instructions: build
	@cmake --build $(BUILD) --target bench
	@scripts/bench-instructions $(BUILD)

clean:
	rm -rf $(BUILD)
