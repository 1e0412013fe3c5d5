# Front door of the project. `make run` plays the show, `make test` runs every test;
# each does the whole set-up (packages, configure, build, data) on its own.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_JOBS ?= $(JOBS)
BIN := $(BUILD)/bin

.PHONY: all build deps configure run test bench data capture sheet clean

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

test: build data
	cd $(BUILD) && ctest --output-on-failure -j $(CTEST_JOBS)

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

clean:
	rm -rf $(BUILD)
