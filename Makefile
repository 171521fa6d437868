# Entry points for people and CI. The real build is CMake + Ninja.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: build check test asan fuzz deps clean demo bench tidy

# Extra CMake settings; `make check` adds -DORVO_WERROR=ON so that no warning gets in.
CMAKE_FLAGS ?=

build:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

deps:
	scripts/install-deps

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVO_SANITIZE=ON -DORVO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

check: deps
	$(MAKE) test CMAKE_FLAGS=-DORVO_WERROR=ON
	$(MAKE) asan CMAKE_FLAGS=-DORVO_WERROR=ON
	$(MAKE) fuzz FUZZ_SECONDS=10

# The libFuzzer targets of tests/fuzz, built with clang and run FUZZ_SECONDS each from an
# empty corpus; skipped with a message where clang is not installed.
fuzz:
	@if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "fuzz: clang++ is not installed; the fuzz targets are skipped"; exit 0; fi; \
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVO_FUZZ=ON -DORVO_BENCH=OFF >/dev/null && \
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets && \
	for target in $(FUZZ_BUILD)/*_fuzz; do \
	  corpus=$$(mktemp -d); \
	  echo "fuzz: $$(basename $$target) for $(FUZZ_SECONDS) s"; \
	  $$target -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	    -artifact_prefix=$(FUZZ_BUILD)/ $$corpus \
	    >$(FUZZ_BUILD)/$$(basename $$target).log 2>&1 || \
	    { tail -40 $(FUZZ_BUILD)/$$(basename $$target).log; rm -rf $$corpus; exit 1; }; \
	  rm -rf $$corpus; \
	done

# clang-tidy with the root's .clang-tidy over every source of the tree (about 40 s on 8 cores).
# The build's flags are g++'s; clang is told to pass over the warning options it does not know.
tidy: build
	run-clang-tidy-14 -p $(BUILD) -quiet -extra-arg=-Wno-unknown-warning-option \
	  '$(CURDIR)/(app|component|console|platform|render|store|workbench|tests|bench)/'

# A demo installation in demo/ (created once), served on 127.0.0.1:8080 until Ctrl-C. The
# settings keep only the password's hash, so every run sets a new password and prints it.
DEMO_LISTEN ?= 127.0.0.1:8080
demo: deps
	$(MAKE) build
	@password=$$(if test -e demo/orvo.mdb; then $(BUILD)/orvo-graph passwd demo; \
	             else $(BUILD)/orvo-graph init demo --demo; fi | sed -n 's/^Administrator password[^:]*: //p'); \
	echo; \
	echo "Sample charts, one of every kind, with the test values of their tags:"; \
	echo "  http://$(DEMO_LISTEN)/tu_dll.asp?id_tu=1&time1=2026-01-01&time2=2026-12-01&str1=%BB%AA%B6%AB"; \
	echo "  http://$(DEMO_LISTEN)/tu_dll.asp?id_tu=2&time1=2026-01-01&time2=2026-12-31"; \
	echo "  http://$(DEMO_LISTEN)/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31"; \
	echo "  http://$(DEMO_LISTEN)/tu_dll.asp?id_tu=4&time1=2026-01-01&time2=2026-12-31&int1=10"; \
	echo "  http://$(DEMO_LISTEN)/tu_dll.asp?id_tu=5&time1=2026-11-01&time2=2026-11-14"; \
	echo "Console:                http://$(DEMO_LISTEN)/index.asp"; \
	echo "Administrator password: $$password"; \
	echo
	$(BUILD)/orvo-graph serve demo --listen $(DEMO_LISTEN)

# The rendering benchmarks (release build); figures go to bench/README.md by hand.
bench: build
	$(BUILD)/bench/render_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
