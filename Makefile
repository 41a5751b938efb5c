# The README's two commands are `make run` and `make test`: each installs what
# is missing (Debian packages), builds what changed, then runs.

SHELL := /bin/bash
BUILD := server/build
SANITIZE_BUILD := server/build-sanitize
TSAN_BUILD := server/build-tsan
JOBS := $(shell nproc)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# The C++ builds go through ccache, which deps installs. The flag is worked
# out when a recipe runs (after deps), so that the first build of a new
# machine uses it too and no later one configures the build differently.
CMAKE_FLAGS = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# The test binaries precompile their common headers; ccache caches what uses
# them only with these allowances (see its PRECOMPILED HEADERS).
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# Paths inside the checkout are cached relative to it, so that a clone in
# another directory (a CI checkout) finds what an earlier build compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The sanitizer trees, which only run the tests, compile several files of a
# folder as one (a unity build): their cold build takes less than half the
# time. The release tree compiles file by file, as clang-tidy reads it.
UNITY := -DCMAKE_UNITY_BUILD=ON

# Toolchain and libraries for building and testing the service.
PACKAGES := g++ make cmake pkg-config ccache \
	libboost1.81-dev libboost-json1.81-dev libboost-url1.81-dev \
	libicu-dev libcctz-dev tzdata libgtest-dev libgmock-dev libbenchmark-dev
# clang runs the thread-safety analysis of `make lint`.
LINT_PACKAGES := clang-format clang-tidy clang python3
# What the benchmarks need besides the build: the load generator, nginx as the
# yardstick of the HTTP load, simdjson as the yardstick of the catalog load.
BENCH_PACKAGES := wrk nginx curl libsimdjson-dev
# What `make fuzz` needs besides the build: clang and its libFuzzer runtime.
FUZZ_PACKAGES := clang libclang-rt-14-dev
FUZZ_BUILD := server/build-fuzz
# Each target runs this long on its seeds: make fuzz FUZZ_SECONDS=600
FUZZ_SECONDS ?= 60
# The seeds are kept in the repository; what the fuzzers add to them and
# what they find go to server/fuzz/work, which git ignores.
FUZZ_TARGETS := $(notdir $(wildcard server/fuzz/corpus/*))
FUZZ_WORK := server/fuzz/work

# ARGS passes options to the server: make run ARGS="-data /tmp/state.json"
.PHONY: run test test-crash test-sanitize test-tsan build build-sanitize build-tsan deps lint clean bench web fuzz

run: build
	cd server && exec ./build/lumakor-demo $(ARGS)

test: build
	@$(call install_missing,chromium)
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# test-crash kills the service 200 times while a client changes the state and
# checks after every kill that each answered change is in the state file.
test-crash: build
	LUMAKOR_CRASH_KILLS=200 $(BUILD)/lumakor-e2e-tests --gtest_filter='CrashSafety.*'

test-sanitize: build-sanitize
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# test-tsan runs the in-process tests (not the ones that start the binary)
# under ThreadSanitizer; the first data race it reports fails the run. Then
# the concurrency tests of the list and the repository run TSAN_REPEAT times
# more: how their threads interleave differs from run to run, and so does
# what a race needs to show.
TSAN_CONCURRENCY_TESTS := List.*:RepositoryTest.ConcurrentChangesApplyOneAfterAnother:RepositoryTest.ReviewsInARowEachApplyToTheStateBefore:RepositoryTest.ReadersSeeWholeStatesWhileUpdatesInstall
TSAN_REPEAT ?= 20
test-tsan: build-tsan
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN_BUILD)/lumakor-tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN_BUILD)/lumakor-tests \
		--gtest_filter='$(TSAN_CONCURRENCY_TESTS)' --gtest_repeat=$(TSAN_REPEAT) --gtest_brief=1

build: deps web
	cmake -S server -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps
	cmake -S server -B $(SANITIZE_BUILD) $(CMAKE_FLAGS) $(UNITY) -DCMAKE_BUILD_TYPE=Debug -DLUMAKOR_SANITIZE=ON >/dev/null
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)

# Only the in-process test binary: the rest would add to the build what
# test-tsan never runs.
build-tsan: deps
	cmake -S server -B $(TSAN_BUILD) $(CMAKE_FLAGS) $(UNITY) -DCMAKE_BUILD_TYPE=Debug -DLUMAKOR_TSAN=ON >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target lumakor-tests

# bench installs what the benchmarks need, builds, runs every benchmark and
# prints one table of the goals. It takes several minutes.
bench: deps
	@$(call install_missing,$(BENCH_PACKAGES))
	cmake -S server -B $(BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target all bench-tools
	server/bench/run.sh

# web installs Node.js and npm from Debian when there is no npm, then builds the
# web console (web/dist) when it is missing or older than its sources. The
# browser tests also need Chromium, which `test` installs.
web:
	@if ! command -v npm >/dev/null; then $(call install_missing,nodejs npm); fi
	web/tools/build-if-stale.sh

# fuzz builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# on its seeds and kept regressions; it fails when any target finds a crash
# or a broken check (the input is saved in server/fuzz/work/findings).
fuzz: deps
	@$(call install_missing,$(FUZZ_PACKAGES))
	cmake -S server -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DLUMAKOR_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@status=0; \
	for t in $(FUZZ_TARGETS); do \
		mkdir -p $(FUZZ_WORK)/corpus/$$t $(FUZZ_WORK)/findings; \
		inputs="server/fuzz/corpus/$$t"; \
		[ -d server/fuzz/regressions/$$t ] && inputs="$$inputs server/fuzz/regressions/$$t"; \
		echo "fuzz-$$t: $(FUZZ_SECONDS) s"; \
		$(FUZZ_BUILD)/fuzz/fuzz-$$t -max_total_time=$(FUZZ_SECONDS) -max_len=17000 -timeout=10 -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_WORK)/findings/$$t- $(FUZZ_WORK)/corpus/$$t $$inputs 2>$(FUZZ_WORK)/$$t.log \
			|| { status=1; tail -n 40 $(FUZZ_WORK)/$$t.log; }; \
		grep -E '^stat::number_of_executed_units|^Done' $(FUZZ_WORK)/$$t.log; \
	done; \
	exit $$status

# deps installs the packages that are not installed yet, and nothing else.
deps:
	@$(call install_missing,$(PACKAGES))

lint: build
	@$(call install_missing,$(LINT_PACKAGES))
	server/tools/check-folder-cycles.sh
	find server/src server/tests server/bench server/fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror
	run-clang-tidy -p $(BUILD) -j $(JOBS) -quiet "$$(pwd)/server/src/.*\.cpp" >$(BUILD)/clang-tidy.log 2>&1 || { grep -A3 'error:' $(BUILD)/clang-tidy.log; exit 1; }
	server/tools/check_thread_safety.py $(BUILD)
	cd web && npm run lint
	cd web && npm run lint:api

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD)

define install_missing
	missing=""; \
	for p in $(1); do \
		dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
		echo "Installing:$$missing"; \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get update -qq && \
		$(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef
