# Tarn: `make test` builds the sanitized test configuration and runs every test;
# `make bench` builds the release benchmarks and runs them; `make run` builds the release
# program with its installed data and starts it.
NPROC := $(shell nproc)
JOBS ?= $(NPROC)
TEST_DIR := build/test
BENCH_DIR := build/bench
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz

# One word of a make variable as one shell word: a filter such as A|B reaches the program
# as it stands.
shell_word = '$(subst ','\'',$(1))'

.PHONY: deps test test-build bench fuzz run clean

deps:
	@bash scripts/install-deps.sh

test-build: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	      -DTARN_SANITIZE=ON -DTARN_TESTS=ON -DTARN_APP=ON -DTARN_BENCH=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

# Every run has a virtual display of its own (scripts/with-xvfb.sh), so no run loses its
# display to another. The leak checker is on in every test (its suppressions, tests/lsan.supp,
# are built in). A failing test is not tried again: a second try would hide a fault that
# shows only now and then.
test: test-build
	cd $(TEST_DIR) && $(CURDIR)/scripts/with-xvfb.sh ctest --output-on-failure -j $(JOBS)

# The window and drawing cases need a display: without one the run gets a virtual one.
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARN_BENCH=ON -DTARN_TESTS=OFF -DTARN_APP=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS) --target tarnbench
	$(if $(DISPLAY),,scripts/with-xvfb.sh) $(BENCH_DIR)/tarnbench $(foreach arg,$(BENCH_ARGS),$(call shell_word,$(arg)))

# The release program in build/release/bin beside its data in build/release/share/tarn.
# Tarn is a desktop program: without a display there is nothing to show it on.
run: deps
	@if [ -z "$$DISPLAY" ]; then \
	  echo "make run: no display (DISPLAY is not set), so Tarn's window cannot be shown." >&2; \
	  echo "Run it from a desktop session, or under a virtual display: xvfb-run -a make run" >&2; \
	  exit 1; \
	fi
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARN_TESTS=OFF -DTARN_APP=ON
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target tarn
	$(RELEASE_DIR)/bin/tarn

# Optimised at -O1 with the sanitizers, so a campaign runs thousands of inputs a second
# (without optimisation the file readers ran a few dozen).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	      -DTARN_SANITIZE=ON -DTARN_FUZZ=ON -DTARN_TESTS=OFF -DTARN_APP=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

clean:
	rm -rf build
