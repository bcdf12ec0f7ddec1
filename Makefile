# make run    install what is missing, build and start the label designer
# make test   install what is missing, build and run every test
# make bench  build the benchmarks in release mode and print their figures
# make fuzz   build the fuzzing set with clang and run each harness for
#             FUZZ_SECONDS (FUZZ_PARALLEL at a time); not part of make test
# make fuzz-edits  run sequences of a user's edits from new seeds for
#             EDIT_SECONDS (from EDIT_SEED when given); not part of make test

BUILD       ?= build
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?= 3
EDIT_SECONDS ?= 600
EDIT_SEED   ?=
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_BASEDIR := $(CURDIR)
# Worktrees of one checkout share cached objects.
export CCACHE_NOHASHDIR := 1

.PHONY: all deps configure build run test bench asan fuzz fuzz-edits clean

all: build

deps:
	@tools/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# Only the program and its libraries: a first start waits for no test.
run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target zendrel
	$(BUILD)/editor/zendrel

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

asan: deps
	cmake -S . -B build-asan -G Ninja -DZENDREL_ASAN=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

fuzz:
	@tools/install-deps --fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DZENDREL_FUZZ=ON -DZENDREL_BUILD_TESTS=OFF
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(FUZZ_BUILD) -j $(JOBS) --target zendrel_fuzzers
	fuzz/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

fuzz-edits: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ZENDREL_TEST_DATA=$(CURDIR)/tests/data \
	  ZENDREL_EDIT_SECONDS=$(EDIT_SECONDS) ZENDREL_EDIT_SEED=$(EDIT_SEED) \
	  tests/editor_tests --gtest_filter=EditSequenceTest.NewSeedsForAsLongAsGiven

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DZENDREL_BUILD_BENCH=ON -DZENDREL_BUILD_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@for b in $(BENCH_BUILD)/bench/bench_*; do \
	  [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$(basename $$b)"; \
	  QT_QPA_PLATFORM=offscreen "$$b" || exit 1; done

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) build-asan $(FUZZ_BUILD)
