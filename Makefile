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
SAN_SHOW_FPS ?= 4
# libFuzzer targets: FUZZ_SECONDS each, at most FUZZ_JOBS at once.
FUZZ_BUILD ?= $(BUILD)/fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)

.PHONY: all build deps configure run test bench data capture sheet clean \
	test-sanitize test-sanitize-part fuzz-build fuzz

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

configure: $(BUILD)/CMakeCache.txt

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

# The library for programs outside this tree (docs/library.md): headers, libvelmar.a,
# velmar.pc, the CMake package, demo, demotool and the data set under PREFIX.
PREFIX ?= /usr/local
.PHONY: install examples docs
install: build
	cmake --install $(BUILD) --prefix $(abspath $(PREFIX))

# The examples, built against a temporary install of the library in $(BUILD)/examples-install.
examples: build
	cmake -DBUILD=$(abspath $(BUILD)) -DPREFIX=$(abspath $(BUILD))/examples-install -DCOMPONENT=dev \
		-P cmake/velmar_fresh_install.cmake
	cmake -DPREFIX=$(abspath $(BUILD))/examples-install -DBUILD=$(abspath $(BUILD))/examples \
		-DSOURCE=$(CURDIR)/examples -P cmake/velmar_build_examples.cmake
	@echo "examples in $(BUILD)/examples"

# The reference of the public headers, rendered by Doxygen into $(BUILD)/docs/html.
docs: deps configure
	cmake --build $(BUILD) --target docs

# The show's files are generated, never committed: `data/` is (re)made when it
# is missing or older than the generator.
data: build
	@if [ ! -d data ] || [ $(BIN)/demotool -nt data ]; then \
		rm -rf data.new && $(BIN)/demotool mkdata data.new && rm -rf data && mv data.new data; \
	fi

# Without a display the demo says so and renders the show into a video file instead.
run: build data
	$(BIN)/demo --capture-without-display $(BUILD)/show.mp4 --capture-size 1080p

# The release build's suites, then the sanitizer pass on a chosen part: both
# programs and the suites of the readers of outside data (the whole sanitizer
# pass would take `make test` past 20 minutes on two cores; test-sanitize runs it).
test: build data
	cd $(BUILD) && ctest --output-on-failure -j $(CTEST_JOBS)
	$(MAKE) --no-print-directory test-sanitize-part

$(SAN_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DVELMAR_SANITIZE=ON -DVELMAR_BENCH=OFF

bench: build
	@for b in $(BIN)/bench_*; do echo "== $$b"; $$b || exit 1; done

# The upload file: the whole show rendered headless at 60 fps, 1080p, H.264 + AAC.
capture: build data
	$(BIN)/demo --capture $(BUILD)/show.mp4 --capture-size 1080p

# The README's picture: moments of the show, dumped headless and laid out as a
# contact sheet in docs/show.png.
SHEET_MOMENTS := 40,70,125,165,185,230
sheet: build data
	rm -rf $(BUILD)/sheet && mkdir -p $(BUILD)/sheet
	cd $(BUILD)/sheet && ../bin/demo --headless --fps 60 --dump-at $(SHEET_MOMENTS) --keys esc@230.1
	mkdir -p docs && $(BIN)/demotool sheet docs/show.png $(BUILD)/sheet/dump-*.png --columns 3

# Any sanitizer report ends its process with a failure, so it fails the run.
# The show runs headless at a low frame rate: the whole show, then the four
# parts after it, one key each (their debug lines go to $(SAN_BUILD)/*.out).
define san_show_runs
	$(SAN_ENV) $(SAN_BIN)/demo --headless --fps $(SAN_SHOW_FPS) > $(SAN_BUILD)/show.out
	$(SAN_ENV) $(SAN_BIN)/demo --headless --fps $(SAN_SHOW_FPS) --start 280 \
		--keys next@281,next@282,next@283,next@284 > $(SAN_BUILD)/after-show.out
endef

# Every suite, both programs and the show under the sanitizers.
test-sanitize: deps $(SAN_BUILD)/CMakeCache.txt data
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(CTEST_JOBS)
	$(san_show_runs)

# The part `make test` runs (each suite's tests carry its target name as label).
SAN_PART_SUITES := test_loaders_3ds test_loaders_image_registry test_loaders_jpg \
	test_loaders_png test_loaders_raw test_loaders_scene_archive test_loaders_scene_registry \
	test_loaders_tga test_pack_vepak test_classic_asc_loader test_image_clip \
	test_image_tunnel test_render_context
empty :=
space := $(empty) $(empty)
test-sanitize-part: deps $(SAN_BUILD)/CMakeCache.txt data
	cmake --build $(SAN_BUILD) -j $(JOBS) --target demo demotool $(SAN_PART_SUITES)
	cd $(SAN_BUILD) && $(SAN_ENV) ctest --output-on-failure -j $(CTEST_JOBS) \
		--no-tests=error -L '^($(subst $(space),|,$(SAN_PART_SUITES)))$$'
	$(san_show_runs)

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
