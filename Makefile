# Quorix: `make run` builds everything and opens the editor; `make test` builds
# everything and runs every test layer. Both install what they need first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
PORT ?= 4173
export NODE_PATH := /usr/share/nodejs

.PHONY: all setup native wasm page fuzz run test bench bench-scene bench-formats bench-page clean \
        test-engine test-engine-wasm test-page test-page-e2e test-shell test-desktop \
        test-interop test-fuzz

all: native

setup:
	@./scripts/setup

# The engine as WebAssembly, for the page.
wasm: setup
	emcmake cmake -S engine -B $(BUILD)/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node
	cmake --build $(BUILD)/wasm -j $(JOBS)

# The page (frontend/dist), over the WebAssembly engine.
page: wasm
	cd frontend && QUORIX_WASM_DIR=../$(BUILD)/wasm/wasm npm run --silent build

# The native tree: engine, benchmarks and the desktop shell, which embeds the page.
native: page
	cmake -S . -B $(BUILD)/native -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/native -j $(JOBS)

# The readers' fuzz targets, built with clang and libFuzzer.
fuzz: setup
	CC=clang CXX=clang++ cmake -S engine/fuzz -B $(BUILD)/fuzz -G Ninja
	cmake --build $(BUILD)/fuzz -j $(JOBS)

# Opens the desktop application; without a display, serves the page instead.
run: all
	@if [ -n "$$DISPLAY" ] || [ -n "$$WAYLAND_DISPLAY" ]; then \
	  exec $(BUILD)/native/shell/quorix; \
	else \
	  echo "No display here (\$$DISPLAY and \$$WAYLAND_DISPLAY are unset), so the desktop application cannot open."; \
	  echo "Serving the page instead at http://127.0.0.1:$(PORT)/ (Ctrl+C stops it)."; \
	  cd frontend && exec npx vite preview --host 127.0.0.1 --port $(PORT) --strictPort; \
	fi

# Every layer, one after the other, after one build of everything.
test: all fuzz
	@$(MAKE) --no-print-directory -j1 run-engine-tests run-engine-wasm-tests run-page-tests \
	  run-page-e2e-tests run-shell-tests run-desktop-tests run-interop-tests run-fuzz-tests
	@echo "make test: every layer passed"

# Single layers, each with the build it needs.
test-engine: native
	@$(MAKE) --no-print-directory run-engine-tests
test-engine-wasm: wasm
	@$(MAKE) --no-print-directory run-engine-wasm-tests
test-page: wasm
	@$(MAKE) --no-print-directory run-page-tests
test-page-e2e: page
	@$(MAKE) --no-print-directory run-page-e2e-tests
test-shell: native
	@$(MAKE) --no-print-directory run-shell-tests
test-desktop: native
	@$(MAKE) --no-print-directory run-desktop-tests
test-interop: native
	@$(MAKE) --no-print-directory run-interop-tests
test-fuzz: fuzz
	@$(MAKE) --no-print-directory run-fuzz-tests

.PHONY: run-engine-tests run-engine-wasm-tests run-page-tests run-page-e2e-tests \
        run-shell-tests run-desktop-tests run-interop-tests run-fuzz-tests
run-engine-tests:
	@echo "== engine (native)"
	$(BUILD)/native/engine/engine_tests --gtest_brief=1
run-engine-wasm-tests:
	@echo "== engine (WebAssembly under Node)"
	node $(BUILD)/wasm/engine_tests.js --gtest_brief=1
run-page-tests:
	@echo "== page (Vitest, real engine)"
	cd frontend && QUORIX_WASM_DIR=../$(BUILD)/wasm/wasm npx vitest run
run-page-e2e-tests:
	@echo "== page end to end (Chromium)"
	cd frontend && npx vitest run --config e2e/vitest.config.ts
run-shell-tests:
	@echo "== desktop shell (Qt offscreen)"
	QT_QPA_PLATFORM=offscreen $(BUILD)/native/shell/shell_tests --gtest_brief=1
run-desktop-tests:
	@echo "== desktop application end to end (Xvfb)"
	xvfb-run -a -s "-screen 0 1600x1000x24" $(BUILD)/native/shell/shell_desktop_tests --gtest_brief=1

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

# The page in Chromium: pointer moves and document loads to the painted frame.
bench-page: page
	node bench/page/page_bench.mjs

clean:
	rm -rf $(BUILD) frontend/dist
