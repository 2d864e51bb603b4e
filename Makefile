# The two commands: `make run` runs Orvane, `make test` tests everything.
BUILD ?= build
JOBS ?= 2

.PHONY: all deps web host run test bench clean

all: host

deps:
	bash scripts/deps.sh

web: deps
	cd web && npm run --silent build

host: web
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

test: host
	cd $(BUILD) && ctest --output-on-failure --timeout 1800

run: host
	bash scripts/run.sh

bench: host
	bash scripts/bench.sh

clean:
	rm -rf $(BUILD) web/dist web/dist-*
