# Quorix: `make run` builds everything and opens the editor; `make test` builds
# everything and runs every test layer. Both install what they need first.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
export NODE_PATH := /usr/share/nodejs

.PHONY: all setup native wasm test test-engine test-engine-wasm bench bench-scene run clean

all: native wasm

setup:
	@./scripts/setup

native: setup
	cmake -S . -B $(BUILD)/native -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/native -j $(JOBS)

wasm: setup
	emcmake cmake -S engine -B $(BUILD)/wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node
	cmake --build $(BUILD)/wasm -j $(JOBS)

test: test-engine test-engine-wasm

test-engine: native
	$(BUILD)/native/engine/engine_tests --gtest_brief=1

test-engine-wasm: wasm
	node $(BUILD)/wasm/engine_tests.js --gtest_brief=1

bench: native
	$(BUILD)/native/bench/quorix_bench

# Scene + SVG against RDKit's SVG depiction of the same molecules (needs python3-rdkit).
bench-scene: native
	/usr/bin/python3 bench/scene_vs_rdkit.py $(BUILD)/native/bench/quorix_bench

clean:
	rm -rf $(BUILD)
