# The two commands a newcomer needs: `make test` and `make run`. Each installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# `make test` (and so CI) fails on any compiler warning; `make run` and packagers' builds do not.
WERROR ?=
export CCACHE_BASEDIR := $(CURDIR)
# Lets clones and worktrees in other folders share one compiler cache.
export CCACHE_NOHASHDIR ?= 1
export QT_QPA_PLATFORM ?= offscreen

.PHONY: deps configure build test run check-install screens bench bench-heavy fuzz fuzz-build fuzz-smoke format format-check clean

deps:
	@bash tools/install-deps.sh $(BUILD)

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache $(if $(WERROR),-DQUENDA_WERROR=$(WERROR)) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: WERROR = ON
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@if [ -x $(BUILD)/quenda ]; then QT_QPA_PLATFORM= $(BUILD)/quenda; else $(BUILD)/app/cli/quenda-cli --help; fi

# The heavy library (20,000 notes, 1,000,000 reviews, 200 images of 1 MiB) as a data folder, for
# quenda-cli and the desktop application: QUENDA_DATA_DIR=$(HEAVY_DIR) $(BUILD)/app/cli/quenda-cli status
HEAVY_DIR ?= $(BUILD)/heavy-library
bench-heavy: configure
	@cmake --build $(BUILD) -j $(JOBS) --target quenda-heavy-data-folder quenda-cli
	@rm -rf $(HEAVY_DIR)
	@$(BUILD)/tools/heavy-library/quenda-heavy-data-folder $(HEAVY_DIR)

# Installs into a scratch folder and validates what the desktop reads (CI runs it).
check-install: build
	@bash tools/check-install.sh $(BUILD)

# The screen catalog: every screen and state in light and dark, as PNG files in $(SCREENS).
SCREENS ?= $(BUILD)/screens
screens: build
	@$(BUILD)/tools/quenda-screens/quenda-screens $(SCREENS) && echo "pictures in $(SCREENS)"

# Fuzzing: a separate clang build with the sanitizers. `make fuzz-smoke` runs each target for a minute;
# `make fuzz FUZZ_SECONDS=3600` runs longer (FUZZ_TARGETS="fuzz_csv_reader" picks some).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=

fuzz-build: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
		-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache -DQUENDA_WITH_FUZZERS=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quenda_fuzzers

fuzz: fuzz-build
	@bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

fuzz-smoke: fuzz-build
	@bash fuzz/run.sh $(FUZZ_BUILD) 60 $(FUZZ_TARGETS)

# Every benchmark, one after the other (they are heavy: run them on a quiet machine).
bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_repetitions=3 --benchmark_report_aggregates_only=true; done

format: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming the files, when a tracked source is not formatted.
format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
