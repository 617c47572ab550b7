# The two commands of the README: `make test` and, once the application shell exists, `make run`.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps test unit tsan bench-build bench-smoke bench run clean

deps:
	@bash scripts/install-deps

test: deps unit tsan bench-smoke

unit:
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DFERROW_SANITIZE=ON -DFERROW_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build/test -j $(JOBS)
	cd build/test && ctest --output-on-failure -j $(JOBS)

# The concurrency tests once more, under ThreadSanitizer.
tsan:
	cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DFERROW_TSAN=ON -DFERROW_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build/tsan -j $(JOBS)
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

bench-build:
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DFERROW_TESTS=OFF -DFERROW_BENCH=ON -DFERROW_WERROR=ON $(CMAKE_FLAGS)
	cmake --build build/release -j $(JOBS)

# Every benchmark once, briefly: they must build and run; figures come from `make bench`.
bench-smoke: bench-build
	@set -e; for b in build/release/bench/*Bench; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; \
	  "$$b" --benchmark_min_time=0.001 > /dev/null; done

bench: deps bench-build
	@set -e; for b in build/release/bench/*Bench; do \
	  [ -x "$$b" ] || continue; "$$b" --benchmark_repetitions=5 \
	  --benchmark_report_aggregates_only=true; done

run: deps
	@echo "Ferrow cannot be started yet: the application shell is not built."
	@exit 1

clean:
	rm -rf build
