# make run   - install what the programs need, build only them, stage, start kavora
#              (the register simulator on COM1 unless COM1 is mapped or REGISTER=none)
# make register [MODEL=RQ-K716U] - the register simulator on COM1 until Ctrl-C
#              (with MODEL a sales register, the stage naming that model meanwhile)
# make test  - install what is missing, build both trees, run every test
# make test-stress - the end-to-end and timing-sensitive tests 20 times under a CPU load
# make format        - format every C++ source with the house .clang-format
# make format-check  - fail when a C++ source is not formatted
SHELL := /bin/bash
JOBS ?= $(shell nproc)
# The main tree's tests mostly wait on their pseudo-terminals, paced lines and
# the programs they start, so twice as many run at once as there are cores.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
FUZZ_SECONDS ?= 60
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

BUILD := build
SAN := build-san
STAGE := $(BUILD)/stage

.PHONY: all deps deps-run build-installation register configure build configure-san build-san test test-san run stage reset-stage bench fuzz clean \
	test-stress format format-check

all: build

deps:
	@bash .ci/install-deps.sh

deps-run:
	@bash .ci/install-deps.sh run

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++

configure: $(BUILD)/build.ninja

# A tree first configured by `make run` has no tests: turn them on.
build: configure
	@grep -q '^KV_TESTS:BOOL=OFF' $(BUILD)/CMakeCache.txt && cmake -S . -B $(BUILD) -DKV_TESTS=ON >/dev/null || true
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
	$(MAKE) format-check
	$(MAKE) build build-san
	cd $(SAN) && ctest -j $(JOBS) --output-on-failure -LE e2e
	cd $(BUILD) && ctest -j $(TEST_JOBS) --output-on-failure

# What the installation folder holds and the tools `make run` and
# `make register` start beside it (the register simulator, platcli,
# scramble_stage); a new tree is configured without the tests (their
# packages may be missing).
build-installation:
	@[ -f $(BUILD)/build.ninja ] || cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DKV_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target kv_installation ecrsim platcli scramble_stage

stage: build-installation
	bash tools/stage-sync.sh $(BUILD)/install $(STAGE) $(BUILD)/install.manifest

run: deps-run
	$(MAKE) stage
	bash tools/run-kavora.sh $(BUILD)

# The register simulator on a pseudo-terminal as COM1, until Ctrl-C; the
# platform settings are put back as they were when it ends. MODEL=RQ-K716U
# (or RQ-K516U, TW-M880V) makes it that sales register and the stage that
# model until it ends (`build/stage/kavora /s` then opens the sales window);
# another name is refused before anything is built or changed.
register:
	@bash tools/register.sh --check-model "$(MODEL)"
	@$(MAKE) --no-print-directory stage
	bash tools/register.sh $(BUILD) $(STAGE) $(MODEL)

# The end-to-end tests and those that read a pseudo-terminal or a socket,
# STRESS_REPEAT times each, while a busy loop runs on every core. Not part of
# `make test`.
STRESS_REPEAT ?= 20
STRESS_TESTS ?= _e2e|communicator_|dial_|ecrsim|comm_modem|comm_editor|link_modem|link_exports|link_timer|link_platform_ipc
test-stress: deps build
	@set -e; loads=(); \
	for _ in $$(seq $$(nproc)); do ( while :; do :; done ) & loads+=($$!); done; \
	trap 'kill $${loads[*]} 2>/dev/null' EXIT; \
	echo "CPU load: $${#loads[@]} busy loops"; \
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure --repeat until-fail:$(STRESS_REPEAT) -R '$(STRESS_TESTS)' 

reset-stage:
	rm -rf $(STAGE) $(BUILD)/ecr-memory
	$(MAKE) stage

# Every benchmark runs; a program exits 3 when it missed a target (its line
# says "NOT met") and otherwise non-zero when it failed. The misses and the
# failures are listed at the end, and then the command fails.
bench: deps build
	@misses=(); failed=(); \
	for b in $(BUILD)/bench/*; do [ -f "$$b" ] && [ -x "$$b" ] || continue; \
	  echo "== $$b"; tmp=$$(mktemp -d); \
	  KV_INSTALL_DIR=$(CURDIR)/$(BUILD)/install KV_TOOL_DIR=$(CURDIR)/$(BUILD)/bin KV_TEST_TMP=$$tmp \
	  KAVORA_PLATFORM_INI=$$tmp/platform.ini KAVORA_IPC_NAMESPACE=bench-$$$$ "$$b" | tee "$$tmp/out"; \
	  rc=$${PIPESTATUS[0]}; name=$$(basename "$$b"); \
	  while IFS= read -r line; do misses+=("$$name: $$line"); done < <(grep -F 'NOT met' "$$tmp/out" | sed 's/\x1b\[[0-9;]*m//g'); \
	  if [ $$rc -eq 3 ] && ! grep -qF 'NOT met' "$$tmp/out"; then misses+=("$$name: a target missed"); fi; \
	  if [ $$rc -ne 0 ] && [ $$rc -ne 3 ]; then failed+=("$$name: exit status $$rc"); fi; \
	  rm -rf "$$tmp"; done; \
	echo; \
	if [ $${#misses[@]} -eq 0 ] && [ $${#failed[@]} -eq 0 ]; then echo "bench: every target met"; exit 0; fi; \
	[ $${#misses[@]} -eq 0 ] || { echo "bench: targets NOT met:"; printf '  %s\n' "$${misses[@]}"; }; \
	[ $${#failed[@]} -eq 0 ] || { echo "bench: failed:"; printf '  %s\n' "$${failed[@]}"; }; \
	exit 1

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
