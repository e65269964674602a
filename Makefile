# Convenience entry points over CMake; every target configures and builds what it needs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all deps build run test sanitize clean

all: build

# The Debian packages of the build and the tests, installed where missing.
deps:
	bash scripts/install_deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMONY_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The example configuration and logs live in examples/; telmony looks for them in ./ and ../.
run: build
	cd examples && ../$(BUILD)/telmony '*' 4.98

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang.
sanitize:
	$(MAKE) test BUILD=build-sanitize CMAKE_FLAGS="-DCMAKE_CXX_COMPILER=clang++ -DTELMONY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)"

clean:
	rm -rf build build-*

# Every libFuzzer target for FUZZ_SECONDS seconds on a scratch copy of its seed corpus, built with
# clang, the sanitizers and bounds-checked standard containers; any finding fails.
FUZZ_SECONDS ?= 30
.PHONY: fuzz
fuzz: deps
	cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMONY_FUZZ=ON -DTELMONY_TESTS=OFF -DTELMONY_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS)
	bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS)
