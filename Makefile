# The two commands of the README: `make test` and, once the application shell exists, `make run`.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
BUILD ?= build
FUZZ_SECONDS ?= 30

.PHONY: deps test unit tsan bench-build bench-smoke bench fuzz-build fuzz-smoke run clean

# One step at a time, even under `make -j`: each build is parallel inside ninja, and nothing
# may configure before the packages are installed.
.NOTPARALLEL:

deps:
	@bash scripts/install-deps

test: deps unit tsan bench-smoke fuzz-smoke

unit: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DFERROW_SANITIZE=ON -DFERROW_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

# The concurrency tests once more, under ThreadSanitizer.
tsan: deps
	cmake -S . -B $(BUILD)/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFERROW_TSAN=ON -DFERROW_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)/tsan -j $(JOBS)
	cd $(BUILD)/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

bench-build: deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DFERROW_TESTS=OFF -DFERROW_BENCH=ON -DFERROW_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)/release -j $(JOBS)

# Every benchmark once, briefly: they must build and run; figures come from `make bench`.
bench-smoke: bench-build
	@set -e; for b in $(BUILD)/release/bench/*Bench; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; \
	  "$$b" --benchmark_min_time=0.001 > /dev/null; done

bench: deps bench-build
	@set -e; for b in $(BUILD)/release/bench/*Bench; do \
	  [ -x "$$b" ] || continue; "$$b" --benchmark_repetitions=5 \
	  --benchmark_report_aggregates_only=true; done

fuzz-build: deps
	cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DFERROW_FUZZ=ON -DFERROW_TESTS=OFF -DFERROW_WERROR=ON \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD)/fuzz -j $(JOBS)

# Each fuzzer for FUZZ_SECONDS on a fresh copy of its seeds, so that the repository is not
# written to; inputs that fail are kept in $(BUILD)/fuzz/findings/.
fuzz-smoke: fuzz-build
	@set -e; for f in $(BUILD)/fuzz/Tests/fuzz/*Fuzzer; do \
	  name=$${f##*/}; corpus=$(BUILD)/fuzz/corpus/$$name; log=$(BUILD)/fuzz/$$name.log; \
	  echo "== $$name, $(FUZZ_SECONDS) s"; \
	  rm -rf "$$corpus"; mkdir -p "$$corpus" $(BUILD)/fuzz/findings; \
	  cp Tests/fuzz/corpus/$$name/* "$$corpus"/; \
	  if ! "$$f" -max_total_time=$(FUZZ_SECONDS) \
	    -artifact_prefix=$(BUILD)/fuzz/findings/$$name- "$$corpus" > "$$log" 2>&1; then \
	    tail -n 60 "$$log"; exit 1; fi; \
	  tail -n 1 "$$log"; done

# Release, on the display the command was started on.
run: deps
	cmake -S . -B $(BUILD)/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DFERROW_TESTS=OFF \
	  $(CMAKE_FLAGS)
	cmake --build $(BUILD)/run -j $(JOBS) --target ferrow
	$(BUILD)/run/ferrow

clean:
	rm -rf $(BUILD)
