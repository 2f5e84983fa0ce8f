# Quorix: `make run` builds what the editor needs and opens it; `make test`
# builds everything and runs every test layer. Both install what they need
# first. Every step rebuilds only what changed: with nothing changed, `make all`
# and `make run` are done in about a second.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
PORT ?= 4173
export NODE_PATH := /usr/share/nodejs
# A file target whose recipe failed is removed, so that the next run builds it again.
.DELETE_ON_ERROR:

.PHONY: all setup wasm wasm-tests page app native sanitize fuzz run test bench bench-scene \
        bench-formats bench-page bench-files bench-updates bench-chem bench-bridge bench-layout bench-figures clean \
        test-engine test-engine-wasm test-page test-page-e2e test-shell test-desktop \
        test-sanitize test-interop test-fuzz install-bundle package-update

# Everything: the page, the desktop application, the tests (native and
# WebAssembly) and the benchmarks.
all: native wasm-tests

setup:
	@./scripts/setup

# --- Build folders, configured when first used or when this file changed;
# their build files run CMake again by themselves when a CMake file changes.
$(BUILD)/wasm/build.ninja: Makefile | setup
	emcmake cmake -S engine -B $(BUILD)/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node
	@touch $@
$(BUILD)/native/build.ninja: Makefile | setup
	cmake -S . -B $(BUILD)/native -G Ninja -DCMAKE_BUILD_TYPE=Release
	@touch $@
# The engine's and the shell's tests under AddressSanitizer and
# UndefinedBehaviorSanitizer (see the top CMakeLists.txt). Unoptimised, with
# line tables: the quickest to build (optimising doubles the compile time;
# the tests still run in about half a minute), and every report names its line.
$(BUILD)/sanitize/build.ninja: Makefile | setup
	cmake -S . -B $(BUILD)/sanitize -G Ninja -DQUORIX_SANITIZERS=ON \
	  -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O0 -g1" -DCMAKE_C_FLAGS_SANITIZE="-O0 -g1"
	@touch $@
$(BUILD)/fuzz/build.ninja: Makefile | setup
	CC=clang CXX=clang++ cmake -S engine/fuzz -B $(BUILD)/fuzz -G Ninja
	@touch $@

# The engine as WebAssembly: the page's module, and the engine's tests for Node.
WASM_DIR := $(BUILD)/wasm/wasm
WASM_MODULE := $(WASM_DIR)/quorix_engine.js $(WASM_DIR)/quorix_engine.wasm
wasm: setup $(BUILD)/wasm/build.ninja
	cmake --build $(BUILD)/wasm -j $(JOBS) --target quorix_wasm
wasm-tests: setup $(BUILD)/wasm/build.ninja
	cmake --build $(BUILD)/wasm -j $(JOBS) --target engine_tests
# The module's files are as new as the last build that changed them.
$(WASM_MODULE): wasm ;

# The page (frontend/dist), built again only when something it is made of
# changed: its sources, public files, tests (its build type-checks them),
# configuration, locked packages, the build settings, or the engine's module.
# Folders count too, so that a removed file is a change.
PAGE_INPUTS := $(shell find frontend/src frontend/public frontend/tests frontend/e2e) \
  frontend/index.html frontend/vite.config.ts frontend/package.json frontend/package-lock.json \
  frontend/tsconfig.json frontend/tsconfig.node.json config/settings.json
PAGE := frontend/dist/index.html
page: $(PAGE)
$(PAGE): $(PAGE_INPUTS) $(WASM_MODULE) | setup
	cd frontend && QUORIX_WASM_DIR=../$(WASM_DIR) npm run --silent build

# The desktop application alone, with the page inside it.
app: page $(BUILD)/native/build.ninja
	cmake --build $(BUILD)/native -j $(JOBS) --target quorix

# The whole native tree: engine, tests, benchmarks and the desktop shell.
native: page $(BUILD)/native/build.ninja
	cmake --build $(BUILD)/native -j $(JOBS)

# The engine's and the shell's tests with the sanitizers.
sanitize: page $(BUILD)/sanitize/build.ninja
	cmake --build $(BUILD)/sanitize -j $(JOBS) --target engine_tests shell_tests

# The readers' fuzz targets, built with clang and libFuzzer.
fuzz: setup $(BUILD)/fuzz/build.ninja
	cmake --build $(BUILD)/fuzz -j $(JOBS)

# Opens the desktop application; without a display, serves the page instead
# (and builds only the page).
DISPLAYED := $(DISPLAY)$(WAYLAND_DISPLAY)
run: $(if $(DISPLAYED),app,page)
	@if [ -n "$(DISPLAYED)" ]; then \
	  exec $(BUILD)/native/shell/quorix; \
	else \
	  echo "No display here (\$$DISPLAY and \$$WAYLAND_DISPLAY are unset), so the desktop application cannot open."; \
	  echo "Serving the page instead at http://127.0.0.1:$(PORT)/ (Ctrl+C stops it)."; \
	  cd frontend && exec npx vite preview --host 127.0.0.1 --port $(PORT) --strictPort; \
	fi

# Every layer, one after the other, after one build of everything.
test: all sanitize fuzz
	@$(MAKE) --no-print-directory -j1 run-engine-tests run-engine-wasm-tests run-page-tests \
	  run-page-e2e-tests run-shell-tests run-desktop-tests run-sanitize-tests run-interop-tests \
	  run-fuzz-tests
	@echo "make test: every layer passed"

# Single layers, each with the build it needs.
test-engine: native
	@$(MAKE) --no-print-directory run-engine-tests
test-engine-wasm: wasm-tests
	@$(MAKE) --no-print-directory run-engine-wasm-tests
test-page: wasm
	@$(MAKE) --no-print-directory run-page-tests
test-page-e2e: page
	@$(MAKE) --no-print-directory run-page-e2e-tests
test-shell: native
	@$(MAKE) --no-print-directory run-shell-tests
test-desktop: native
	@$(MAKE) --no-print-directory run-desktop-tests
test-sanitize: sanitize
	@$(MAKE) --no-print-directory run-sanitize-tests
test-interop: native
	@$(MAKE) --no-print-directory run-interop-tests
test-fuzz: fuzz
	@$(MAKE) --no-print-directory run-fuzz-tests

# The sanitizers stop at the first report (-fno-sanitize-recover=all and
# halt_on_error) and print its stack; leaks, uses after return and the order of
# static initialisation are checked too. The shell's death tests start their
# child with fork: gtest's default (clone on a stack of its own) and the
# stacks that the use-after-return check keeps apart do not go together.
ASAN_CHECKS := detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
UBSAN_CHECKS := print_stacktrace=1:halt_on_error=1

.PHONY: run-engine-tests run-engine-wasm-tests run-page-tests run-page-e2e-tests \
        run-shell-tests run-desktop-tests run-sanitize-tests run-interop-tests run-fuzz-tests
run-engine-tests:
	@echo "== engine (native)"
	$(BUILD)/native/engine/engine_tests --gtest_brief=1
run-engine-wasm-tests:
	@echo "== engine (WebAssembly under Node)"
	node $(BUILD)/wasm/engine_tests.js --gtest_brief=1
run-page-tests:
	@echo "== page (Vitest, real engine)"
	cd frontend && QUORIX_WASM_DIR=../$(WASM_DIR) npx vitest run
run-page-e2e-tests:
	@echo "== page end to end (Chromium)"
	cd frontend && npx vitest run --config e2e/vitest.config.ts
run-shell-tests:
	@echo "== desktop shell (Qt offscreen)"
	QT_QPA_PLATFORM=offscreen $(BUILD)/native/shell/shell_tests --gtest_brief=1
run-desktop-tests:
	@echo "== desktop application end to end (Xvfb)"
	xvfb-run -a -s "-screen 0 1600x1000x24" $(BUILD)/native/shell/shell_desktop_tests --gtest_brief=1
run-sanitize-tests:
	@echo "== engine and desktop shell under AddressSanitizer and UndefinedBehaviorSanitizer"
	ASAN_OPTIONS=$(ASAN_CHECKS) UBSAN_OPTIONS=$(UBSAN_CHECKS) \
	  $(BUILD)/sanitize/engine/engine_tests --gtest_brief=1
	ASAN_OPTIONS=$(ASAN_CHECKS) UBSAN_OPTIONS=$(UBSAN_CHECKS) QT_QPA_PLATFORM=offscreen \
	  $(BUILD)/sanitize/shell/shell_tests --gtest_brief=1 --gtest_death_test_use_fork

run-interop-tests:
	@echo "== file formats against RDKit, Open Babel, a PNG decode and an XML parser"
	/usr/bin/python3 engine/tests/interop/check_interop.py $(BUILD)/native/engine/interop_tool
# A short run per target here; longer by hand: make test-fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 10
run-fuzz-tests:
	@echo "== fuzzing the readers ($(FUZZ_SECONDS) s per target)"
	engine/fuzz/run_fuzzers.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

bench: native
	$(BUILD)/native/bench/quorix_bench

# Scene + SVG against RDKit's SVG depiction of the same molecules (needs python3-rdkit).
bench-scene: native
	/usr/bin/python3 bench/scene_vs_rdkit.py $(BUILD)/native/bench/quorix_bench

# Molfile reading and writing against RDKit and Open Babel on the same files.
bench-formats: native
	/usr/bin/python3 bench/compare_molfiles.py $(BUILD)/native/bench/quorix_bench

# The page in Chromium: pointer moves and document loads to the painted frame,
# drags, clicks and palette keys to the presented frame, and the page's start
# in fresh browsers.
bench-page: page
	node bench/page/page_bench.mjs

# Opening large files and the session autosave, in the page (Chromium) and in
# the desktop window (under Xvfb), and the desktop application's start.
bench-files: page app
	xvfb-run -a -s "-screen 0 1600x1000x24" node bench/files/files_bench.mjs

# The updater: the desktop window while a 200 MB update downloads (under
# Xvfb), and the trial unpacking of a 100 MB archive.
bench-updates: native
	$(BUILD)/native/bench/update_unpack_bench
	xvfb-run -a -s "-screen 0 1600x1000x24" node bench/updates/updates_bench.mjs

# An installed copy of the desktop application (a folder with the program and
# its metadata), and a signed update archive of it with its release manifest.
# Without a key of their own (UPDATE_KEYS) both use a throwaway key pair made
# in the build folder, for tests and local trials.
APP_VERSION ?= $(shell sed -n 's/.*config.identity = {"Quorix", "\([^"]*\)".*/\1/p' config/app_config.cpp)
BUNDLE ?= $(BUILD)/bundle/Quorix
UPDATE_KEYS ?= $(BUILD)/update-keys
UPDATE_OUT ?= $(BUILD)/update
UPDATE_BASE_URL ?= https://quorix.example/updates
install-bundle: app
	scripts/package_update.sh bundle $(BUILD)/native/shell/quorix $(BUNDLE) $(APP_VERSION) $(UPDATE_KEYS)
package-update: install-bundle
	scripts/package_update.sh archive $(BUNDLE) $(UPDATE_OUT) $(APP_VERSION) $(UPDATE_KEYS) $(UPDATE_BASE_URL)

# The chemistry in the page (Chromium): template thumbnails, pointer moves
# while the worker is busy, and palette keystrokes.
bench-chem: page
	node bench/chem/chem_bench.mjs
# The page's chemistry (its worker's code and the engine) against RDKit on
# 1,000 real molecules: aromatic Molfiles, SMILES marks, wavy bonds, ring closures.
bench-bridge: native
	/usr/bin/python3 bench/chem/bridge_vs_rdkit.py
# Our layouts (SMILES read in, Clean Up of RDKit's drawings, with and without
# every hydrogen drawn) against RDKit's depictor and CoordGen on 500
# drug-like molecules: crossing bonds, atoms on top of each other, Clean Ups
# that made a drawing worse, layout times.
bench-layout: native
	/usr/bin/python3 bench/chem/layout_vs_rdkit.py
# Figure export of the 10,000-atom drawing (SVG in the engine, PNG in Chromium,
# PDF in the desktop shell's renderer) beside RDKit's Cairo PNG and PDF drawers.
bench-figures: native
	/usr/bin/python3 bench/figures_vs_rdkit.py $(BUILD)/native

clean:
	rm -rf $(BUILD) frontend/dist
