# make run   installs what is missing, builds the programs, and starts the builder on the demo project
# make show  the same, and starts the program as a finished saver on the demo show
# make test  installs what is missing, builds, and runs every test through ctest but the slow ones
# make test-slow  builds and runs the slow ones (label slow), which CI adds after make test
# make test-sanitize  the sanitizer pass, which CI runs last
# make package  builds what the Debian package ships and writes build/dorixsaver_<version>_<arch>.deb
BUILD    ?= build
ASAN     ?= build-asan
FUZZDIR  ?= build-fuzz
JOBS     ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# ccache, where the machine has it, so that rebuilds in several checkouts share objects.
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all deps build programs run show test test-slow test-sanitize package test-asan bench fuzz format tidy clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Only what run and show start: the program, the tool, the compiler, the setup program
# and the modules, not the tests and benchmarks.
programs: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target programs

run: programs
	bash scripts/run-demo.sh $(BUILD)

show: programs
	bash scripts/run-show.sh $(BUILD)

test: build
	bash scripts/run-tests.sh $(BUILD) $(ASAN) everyday

# What .ci/run adds after `make test`.
test-slow: build
	cmake --build $(BUILD) -j $(JOBS) --target slow_tests
	bash scripts/run-tests.sh $(BUILD) $(ASAN) slow

test-sanitize: deps
	bash scripts/run-tests.sh $(BUILD) $(ASAN) sanitize

package: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target shipped
	cmake --build $(BUILD) --target deb

# The tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDORIX_SANITIZE=ON -DDORIX_BENCH=OFF $(LAUNCHER)
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benches
	bash scripts/run-bench.sh $(BUILD)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZDIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORIX_FUZZ=ON -DDORIX_TESTS=OFF -DDORIX_BENCH=OFF
	cmake --build $(FUZZDIR) -j $(JOBS) --target fuzz_targets
	bash scripts/run-fuzz.sh $(FUZZDIR) $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# clang-tidy reads the build's compile commands without the precompiled Qt header:
# clang cannot read GCC's, and each file must include what it uses anyway.
tidy: build
	bash scripts/tidy-commands.sh $(BUILD)
	git ls-files 'src/*.cpp' | xargs clang-tidy -p $(BUILD)/tidy --quiet

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZDIR)
