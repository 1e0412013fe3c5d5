# Front door of the project. `make run` plays the show, `make test` runs every test;
# each does the whole set-up (packages, configure, build, data) on its own.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_JOBS ?= $(JOBS)
BIN := $(BUILD)/bin
# The checked build: clang with AddressSanitizer (leak checking included) and
# UndefinedBehaviorSanitizer, in a build folder of its own.
SAN_BUILD ?= build-sanitize
SAN_BIN := $(SAN_BUILD)/bin
SAN_ENV := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 LSAN_OPTIONS=report_objects=1
# The show at a low frame rate under the sanitizers: every part of the show,
# then the four parts after it, one key each.
SAN_SHOW_FPS ?= 4
# libFuzzer targets: FUZZ_SECONDS each, at most FUZZ_JOBS at once.
FUZZ_BUILD ?= $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)

.PHONY: all build deps configure run test bench data capture clean \
	sanitize-build test-sanitize fuzz-build fuzz

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# The show's files are generated, never committed: `data/` is (re)made when it
# is missing or older than the generator.
data: build
	@if [ ! -d data ] || [ $(BIN)/demotool -nt data ]; then \
		rm -rf data.new && $(BIN)/demotool mkdata data.new && rm -rf data && mv data.new data; \
	fi

run: build data
	$(BIN)/demo

test: build data
	cd $(BUILD) && ctest --output-on-failure -j $(CTEST_JOBS)
	$(MAKE) --no-print-directory test-sanitize

$(SAN_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF

sanitize-build: deps $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)

# Any sanitizer report ends its process with a failure, so it fails the run.
test-sanitize: sanitize-build data
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(CTEST_JOBS)
	$(SAN_ENV) $(SAN_BIN)/demo --headless --fps $(SAN_SHOW_FPS)
	$(SAN_ENV) $(SAN_BIN)/demo --headless --fps $(SAN_SHOW_FPS) --start 280 \
		--keys next@281,next@282,next@283,next@284

bench: build
	@for b in $(BIN)/bench_*; do echo "== $$b"; $$b || exit 1; done

# The whole show rendered headless at 60 fps into a video file with its music.
capture: build data
	$(BIN)/demo --capture $(BUILD)/capture.mkv

$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DVELMAR_FUZZ=ON -DVELMAR_TESTS=OFF -DVELMAR_BENCH=OFF

fuzz-build: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every fuzz target for FUZZ_SECONDS, seeded from data/ and the fixtures; new
# crashing inputs are kept under $(FUZZ_BUILD)/crashes/ and fail the run.
fuzz: fuzz-build data
	SEED_DIRS=$(BUILD)/tests DEMOTOOL=$(BIN)/demotool \
		scripts/fuzz-run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
