# Entry points for people and CI. The real build is CMake + Ninja.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: build check test asan fuzz deps clean demo demo-reset demo-serve bench tidy deb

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
	$(MAKE) tidy CMAKE_FLAGS=-DORVO_WERROR=ON
	$(MAKE) asan CMAKE_FLAGS=-DORVO_WERROR=ON
	$(MAKE) fuzz FUZZ_SECONDS=10 CMAKE_FLAGS=-DORVO_WERROR=ON

# The libFuzzer targets of tests/fuzz, built with clang and run FUZZ_SECONDS each from an
# empty corpus; skipped with a message where clang is not installed. Building them is also
# clang's pass over the lock annotations (-Wthread-safety) of every library.
fuzz:
	@if ! command -v clang++ >/dev/null 2>&1; then \
	  echo "fuzz: clang++ is not installed; the fuzz targets and the lock annotations' check" \
	       "are skipped"; exit 0; fi; \
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVO_FUZZ=ON -DORVO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null && \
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

# clang-tidy with the root's .clang-tidy over every source and header of the tree, warnings as
# errors, JOBS files at a time; skipped with a message where clang-tidy is not installed. The
# build's flags are g++'s: clang is told to pass over the warning options it does not know and
# over the sign changes its -Wconversion adds to g++'s, and checks the lock annotations
# (-Wthread-safety) of every file, tests included.
TIDY_FOLDERS = app|bench|component|console|images|migrate|platform|render|store|tests|tools|workbench
tidy: build
	@runner=$$(command -v run-clang-tidy || command -v run-clang-tidy-14); \
	if [ -z "$$runner" ]; then \
	  echo "tidy: run-clang-tidy is not installed; clang-tidy is skipped"; exit 0; fi; \
	$$runner -p $(BUILD) -j $(JOBS) -quiet -extra-arg=-Wno-unknown-warning-option \
	  -extra-arg=-Wno-sign-conversion -extra-arg=-Wthread-safety \
	  -header-filter='^$(CURDIR)/($(TIDY_FOLDERS))/' '^$(CURDIR)/($(TIDY_FOLDERS))/' \
	  >$(BUILD)/tidy.log 2>&1 || { grep -E -A3 'error:' $(BUILD)/tidy.log | head -80; \
	  echo "tidy: failed; the whole report is in $(BUILD)/tidy.log"; exit 1; }; \
	echo "tidy: clean"

# A demo installation in DEMO_DIR, made once with sample charts and served on DEMO_LISTEN until
# Ctrl-C. Its administrator password is printed when the folder is made and kept in
# DEMO_DIR/ADMIN-PASSWORD.txt, readable by its owner only (system.ini keeps only the hash);
# later runs serve the same folder with the same password. `make demo-reset` makes a new folder
# with a new password. Both first check that nothing answers on DEMO_LISTEN, so a second run
# beside a serving demo leaves its folder and password as they are.
DEMO_DIR    ?= demo
DEMO_LISTEN ?= 127.0.0.1:8080
# The program the demo runs: the release build's (the tests give the one they test).
ORVO_GRAPH  ?= $(BUILD)/orvo-graph

demo: deps
	$(MAKE) build
	@$(MAKE) --no-print-directory demo-serve

demo-reset: deps
	$(MAKE) build
	@$(MAKE) --no-print-directory demo-serve DEMO_RESET=yes

# The demo with the program as it is built: the address check, the folder (a new one with
# DEMO_RESET=yes), the addresses to open and the password, then serve in the foreground.
demo-serve:
	@address='$(DEMO_LISTEN)'; dir='$(DEMO_DIR)'; kept="$$dir/ADMIN-PASSWORD.txt"; \
	port=$${address##*:}; host=$${address%:*}; host=$${host#[}; host=$${host%]}; \
	if [ "$$port" != 0 ] && \
	   timeout 2 bash -c ': <"/dev/tcp/$$0/$$1"' "$$host" "$$port" 2>/dev/null; then \
	  echo "make demo: something already answers on $$address (a demo serving there?);" \
	       "$$dir is left as it is." >&2; \
	  echo "Stop it, or choose another address: make demo DEMO_LISTEN=127.0.0.1:8081" >&2; \
	  exit 1; \
	fi; \
	if [ '$(DEMO_RESET)' = yes ] && [ -e "$$dir" ]; then \
	  if [ ! -e "$$dir/demo.db" ]; then \
	    echo "make demo-reset: $$dir holds no demo.db, so it is no demo; it is left as it is" >&2; \
	    exit 1; \
	  fi; \
	  rm -rf -- "$$dir"; \
	fi; \
	made=; \
	if [ ! -e "$$dir/orvo.mdb" ]; then \
	  output=$$('$(ORVO_GRAPH)' init "$$dir" --demo) || exit 1; \
	  password=$$(printf '%s\n' "$$output" | sed -n 's/^Administrator password[^:]*: //p'); \
	  rm -f -- "$$kept"; (umask 077 && printf '%s\n' "$$password" >"$$kept") || exit 1; \
	  made=yes; \
	fi; \
	echo; \
	echo "Sample charts, one of every kind, with the test values of their tags:"; \
	echo "  http://$$address/tu_dll.asp?id_tu=1&time1=2026-01-01&time2=2026-12-01&str1=%BB%AA%B6%AB"; \
	echo "  http://$$address/tu_dll.asp?id_tu=2&time1=2026-01-01&time2=2026-12-31"; \
	echo "  http://$$address/tu_dll.asp?id_tu=3&time1=2026-01-01&time2=2026-12-31"; \
	echo "  http://$$address/tu_dll.asp?id_tu=4&time1=2026-01-01&time2=2026-12-31&int1=10"; \
	echo "  http://$$address/tu_dll.asp?id_tu=5&time1=2026-11-01&time2=2026-11-14"; \
	echo "Console:                http://$$address/index.asp"; \
	if [ -n "$$made" ]; then \
	  echo "Administrator password: $$password"; \
	  echo "                        (kept in $$kept, readable by you only)"; \
	else \
	  echo "Administrator password: the one printed when $$dir was made$$( \
	    [ -e "$$kept" ] && echo ", kept in $$kept")"; \
	  echo "                        ('make demo-reset' makes a new $$dir with a new password)"; \
	fi; \
	echo; \
	exec '$(ORVO_GRAPH)' serve "$$dir" --listen "$$address"

# The Debian package of the release build, in $(BUILD)/package/ (see docs/operations.md).
deb: deps
	$(MAKE) build
	cmake --build $(BUILD) --target manpage
	cpack -G DEB --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/package

# The rendering benchmarks (release build); the figures of record go to bench/README.md by hand,
# the runs behind them to bench/HISTORY.md.
bench: build
	$(BUILD)/bench/render_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
