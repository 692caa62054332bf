# make run   - install what is missing, build, stage, start kavora (the register
#              simulator on COM1 unless COM1 is mapped or REGISTER=none)
# make test  - install what is missing, build both trees, run every test
# make format        - format every C++ source with the house .clang-format
# make format-check  - fail when a C++ source is not formatted
SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

BUILD := build
SAN := build-san
STAGE := $(BUILD)/stage

.PHONY: all deps configure build configure-san build-san test test-san run stage reset-stage bench fuzz clean \
	format format-check

all: build

deps:
	@bash .ci/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++

configure: $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

$(SAN)/build.ninja:
	cmake -S . -B $(SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DKV_QT=OFF -DKV_FUZZ=ON -DKV_FUZZ_SECONDS=$(FUZZ_SECONDS)

configure-san: $(SAN)/build.ninja

build-san: configure-san
	cmake -S . -B $(SAN) -DKV_FUZZ_SECONDS=$(FUZZ_SECONDS) >/dev/null
	cmake --build $(SAN) -j $(JOBS)

# The sanitizer tree first (units, scripts and bounded fuzzing; the long
# end-to-end runs only once, in the main tree), then the main tree,
# so that CTest's summary of the main tree ends the output.
test: deps
	$(MAKE) build build-san
	cd $(SAN) && ctest -j $(JOBS) --output-on-failure -LE e2e
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

stage: build
	bash tools/stage-sync.sh $(BUILD)/install $(STAGE) $(BUILD)/install.manifest

run: deps
	$(MAKE) stage
	bash tools/run-kavora.sh $(BUILD)

reset-stage:
	rm -rf $(STAGE) $(BUILD)/ecr-memory
	$(MAKE) stage

bench: deps build
	@set -e; for b in $(BUILD)/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; tmp=$$(mktemp -d); \
	  KV_INSTALL_DIR=$(CURDIR)/$(BUILD)/install KV_TOOL_DIR=$(CURDIR)/$(BUILD)/bin KV_TEST_TMP=$$tmp \
	  KAVORA_PLATFORM_INI=$$tmp/platform.ini KAVORA_IPC_NAMESPACE=bench-$$$$ "$$b"; rm -rf "$$tmp"; done

fuzz: deps
	$(MAKE) build-san FUZZ_SECONDS=$(FUZZ_SECONDS)
	cd $(SAN) && ctest -L fuzz -V

CLANG_FORMAT ?= $(shell command -v clang-format-14 || command -v clang-format)
FORMAT_SOURCES = git ls-files -z '*.cpp' '*.h'

format:
	$(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) -i

format-check:
	$(FORMAT_SOURCES) | xargs -0 $(CLANG_FORMAT) --dry-run --Werror

clean:
	rm -rf $(BUILD) $(SAN)
