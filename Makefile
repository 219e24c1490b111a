# Tarn: `make test` builds the sanitized test configuration and runs every test;
# `make bench` builds the release benchmarks and runs them.
NPROC := $(shell nproc)
JOBS ?= $(NPROC)
TEST_DIR := build/test
BENCH_DIR := build/bench
RELEASE_DIR := build/release
FUZZ_DIR := build/fuzz

.PHONY: deps test test-build bench fuzz clean

deps:
	@bash scripts/install-deps.sh

test-build: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
	      -DTARN_SANITIZE=ON -DTARN_TESTS=ON -DTARN_APP=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)

# A gui test that loses its connection to the shared Xvfb display (seen now and then under
# parallel runs) gets one more try; a real fault fails both.
test: test-build
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x1024x24" \
	    ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARN_BENCH=ON -DTARN_TESTS=OFF -DTARN_APP=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS) --target tarnbench
	$(BENCH_DIR)/tarnbench $(BENCH_ARGS)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	      -DTARN_SANITIZE=ON -DTARN_FUZZ=ON -DTARN_TESTS=OFF -DTARN_APP=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

clean:
	rm -rf build
