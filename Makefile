# The two commands the README names: `make demo` and `make check`.
JOBS ?= $(shell nproc)
BUILD ?= build
RELEASE_BUILD ?= build-release
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
PROFILE_BUILD ?= build-profile
FUZZ_SECONDS ?= 20
CMAKE_FLAGS ?=

.PHONY: all deps profile build test release asan fuzz check demo bench clean

all: build

deps:
	@scripts/install-deps

# The default build is optimised with a profile: a counting build of the program is trained
# on the bundled example, the command-line test cases and the installed IEEE sources.
PROFILE = $(abspath $(PROFILE_BUILD))/profile

profile: deps
	cmake -S . -B $(PROFILE_BUILD) -G Ninja -DZEVRIK_TESTS=OFF -DZEVRIK_BENCH=OFF \
	  -DZEVRIK_PROFILE_GENERATE=$(PROFILE) $(CMAKE_FLAGS)
	cmake --build $(PROFILE_BUILD) -j $(JOBS) --target zevrik
	rm -rf $(PROFILE)
	scripts/train-profile $(PROFILE_BUILD)/zevrik

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: deps profile $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DZEVRIK_PROFILE_USE=$(PROFILE)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# The packager's configuration: -O3 inlines more and so warns differently.
release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEVRIK_WERROR=ON -DZEVRIK_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	ctest --test-dir $(RELEASE_BUILD) -j $(JOBS) --output-on-failure

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZEVRIK_SANITIZE=ON -DZEVRIK_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEVRIK_FUZZ=ON \
	  -DZEVRIK_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The project's own checks treat warnings as errors (a user's build does not): the default
# folder is switched to it here and keeps it until configured otherwise.
check: deps
	cmake -S . -B $(BUILD) -G Ninja -DZEVRIK_WERROR=ON $(CMAKE_FLAGS)
	$(MAKE) test release asan fuzz

# Only the program: the demo runs nothing else.
demo: deps profile $(BUILD)/build.ninja
	cmake -S . -B $(BUILD) -DZEVRIK_PROFILE_USE=$(PROFILE)
	cmake --build $(BUILD) -j $(JOBS) --target zevrik
	scripts/demo $(BUILD)/zevrik

bench: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(PROFILE_BUILD) $(RELEASE_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
