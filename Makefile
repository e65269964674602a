# Convenience entry points over CMake; every target installs the Debian packages it needs where
# they are missing (scripts/install_deps.sh), then configures and builds what it needs.
#   make run        the program alone in build/, run on the example data
#   make test       every test in build-test/, warnings as errors
#   make sanitize   every test again under the sanitizers, built with clang
#   make fuzz       every fuzz target for FUZZ_SECONDS seconds
#   make package    the Debian package in build-package/, checked by lintian
#   make install    the program alone, installed below PREFIX (/usr/local); pppd's hook and the
#                   monthly report below PREFIX/etc, with the links into /etc that they need
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
BUILD ?= build
TEST_BUILD ?= build-test

# Configures build directory $(1) with the flags $(2): with Ninja when it is there and CMake's
# default generator otherwise; a directory configured before keeps its generator.
configure = generator=; if [ ! -f $(1)/CMakeCache.txt ] && command -v ninja >/dev/null; then generator="-G Ninja"; fi; \
	cmake -S . -B $(1) $$generator $(2)

.PHONY: all build run test sanitize fuzz package install clean

all: build

# The program alone, with the compiler's warnings shown but not fatal.
build:
	bash scripts/install_deps.sh build
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMONY_TESTS=OFF $(CMAKE_FLAGS))
	cmake --build $(BUILD) -j $(JOBS) --target telmony

# The example configuration and logs live in examples/; telmony looks for them in ./ and ../.
run: build
	cd examples && ../$(BUILD)/telmony '*' 4.98

test:
	bash scripts/install_deps.sh test
	$(call configure,$(TEST_BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMONY_TESTS=ON -DTELMONY_WERROR=ON $(CMAKE_FLAGS))
	cmake --build $(TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang.
sanitize:
	bash scripts/install_deps.sh ci
	$(MAKE) test TEST_BUILD=build-sanitize CMAKE_FLAGS="-DCMAKE_CXX_COMPILER=clang++ -DTELMONY_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)"

# Every libFuzzer target for FUZZ_SECONDS seconds on a scratch copy of its seed corpus, built with
# clang, the sanitizers and bounds-checked standard containers; any finding fails.
FUZZ_SECONDS ?= 30
fuzz:
	bash scripts/install_deps.sh ci
	$(call configure,build-fuzz,-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELMONY_FUZZ=ON -DTELMONY_TESTS=OFF -DTELMONY_WERROR=ON $(CMAKE_FLAGS))
	cmake --build build-fuzz -j $(JOBS)
	bash fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

# The Debian package, built with Debian's hardening flags and checked by lintian.
package:
	bash scripts/install_deps.sh ci
	bash scripts/build_package.sh build-package

# PREFIX=/usr writes the hook, its settings, the rotation of its logs and the report's cron job to /etc.
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-*
