# Front door of the project. `make run` plays the show, `make test` runs every test;
# each does the whole set-up (packages, configure, build, data) on its own.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_JOBS ?= $(JOBS)
BIN := $(BUILD)/bin

.PHONY: all build deps configure run test bench data capture clean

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

bench: build
	@for b in $(BIN)/bench_*; do echo "== $$b"; $$b || exit 1; done

# The upload file: the whole show rendered headless at 60 fps, 1080p, H.264 + AAC.
capture: build data
	$(BIN)/demo --capture $(BUILD)/show.mp4 --capture-size 1080p

clean:
	rm -rf $(BUILD)
