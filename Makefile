# Two entry points: `make run` (build and run the game) and `make test`
# (build the sanitizer configuration and run every test).
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
# Seconds each fuzz target runs under `make fuzz`, which targets (default:
# all) and how many run at once.
FUZZ_TIME ?= 60
FUZZ_TARGETS ?=
FUZZ_JOBS ?= 1
# The compiler cache is found by CMake itself, after `deps` has installed it.

.PHONY: deps build run test bench fuzz clean screenshots asset-use save-kills

deps:
	./scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

# `make run` opens the window with sound where a display exists (X11 or
# Wayland) and runs headless where none does; ARGS=-headless forces it.
RUN_MODE = $(if $(filter -headless,$(ARGS)),,$(if $(DISPLAY)$(WAYLAND_DISPLAY),,-headless))

run: build
	./$(BUILD_DIR)/zentrik $(RUN_MODE) $(ARGS)

# Prints at its end one line with the build and test minutes.
test: deps
	./scripts/test.sh $(TEST_DIR) $(JOBS)

# The journeys played headless, their frames kept: per journey, in
# $(SHOTS_DIR)/<journey>/, its captures and contact.png (the frames in a grid
# with their numbers); later runs of a journey in run2/, run3/, ... Then the
# menus, customisation, settings and services screens walked from the main
# menu, in a 1706x960 window under a virtual X server (desktop form) and
# headless (phone form): their frames in $(SCREENS_DIR)/<form>/<walk>/ and
# their contact sheets as $(SCREENS_DIR)/<form>-<walk>.png.
SHOTS_DIR ?= $(TEST_DIR)/screenshots
SCREENS_DIR ?= build-screenshots

screenshots: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRIK_SANITIZE=ON -DZENTRIK_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS) --target zentrik zentrik-input zentrik_tests zentrik_test_programs
	mkdir -p $(SHOTS_DIR)
	ZENTRIK_JOURNEY_OUT=$(abspath $(SHOTS_DIR)) ./$(TEST_DIR)/tests/zentrik_tests --gtest_filter='Journeys*:HarnessLocalisationWalk*' --gtest_brief=1
	@echo "Frames and contact sheets in $(SHOTS_DIR)/"
	python3 scripts/screenshots.py $(TEST_DIR)/programs/zentrik $(TEST_DIR)/programs/tools/zentrik-input $(SCREENS_DIR)
	@echo "Screens and their contact sheets in $(SCREENS_DIR)/"

# The real program killed with SIGKILL SAVE_KILLS times at random moments
# while it writes its save in a loop, SAVE_KILL_JOBS chains of children side
# by side; after every kill save.dat loads and is no older than the last
# write the child reported. `make test` runs a shorter loop.
SAVE_KILLS ?= 300
SAVE_KILL_JOBS ?= 4

save-kills: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRIK_SANITIZE=ON -DZENTRIK_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS) --target zentrik_test_programs
	python3 tests/e2e/save_kill_loop.py $(TEST_DIR)/programs/zentrik $(TEST_DIR)/programs/games/game.ios $(SAVE_KILLS) $(SAVE_KILL_JOBS)

bench: deps
	./scripts/install-deps.sh bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZENTRIK_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@echo "Benchmarks built in $(BENCH_DIR)/bench/; run them one by one (see bench/README.md)."

# The fuzz targets, built with clang and libFuzzer, each run for FUZZ_TIME
# seconds from its seed and crash corpora; new failures land in
# $(FUZZ_DIR)/crashes/. `make test` only replays the corpora (and compiles
# one target with clang).
fuzz: deps
	cmake -S tests/fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	FUZZ_JOBS=$(FUZZ_JOBS) ./scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_TIME) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(SCREENS_DIR)

# Which of the game's assets no journey reaches: the journeys played with
# the runtime's asset use appended to $(ASSET_USE), then every asset never
# used listed by kind, with its reason from tests/journeys/unreached.list
# where it has one (it fails when one has none).
ASSET_USE ?= $(TEST_DIR)/asset-use.txt

asset-use: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRIK_SANITIZE=ON -DZENTRIK_TESTS=ON
	cmake --build $(TEST_DIR) -j $(JOBS) --target zentrik zentrik-input zentrik_tests
	rm -f $(ASSET_USE)
	-ZENTRIK_ASSET_USE=$(abspath $(ASSET_USE)) ./$(TEST_DIR)/tests/zentrik_tests --gtest_filter='Journeys*' --gtest_brief=1
	python3 scripts/asset_use.py $(ASSET_USE) tests/journeys/unreached.list
